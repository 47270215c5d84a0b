#include "batch/BatchSummary.h"

#include "output/OutputTransaction.h"
#include "system/Failure.h"
#include "system/RegularFile.h"
#include "system/ToolVersion.h"

#include <map>

namespace skyfold::render
{
namespace
{

// The same limit the plug-in's QC panel holds the unity sum to.
constexpr double exactBelowDb = -60.0;
// Room for the summary of a catalogue of a few hundred thousand files.
constexpr size_t maxSummaryBytes = 1u << 30;

// The QC figures in the summary, by their names in the QC report: the first ones in the order
// the summary has always had, then those of a delivery's levels.
constexpr const char* figures[] = {"seconds",
                                   "sourceLoudnessLufs",
                                   "sourceTruePeakDbtp",
                                   "foldLoudnessLufs",
                                   "foldTruePeakDbtp",
                                   "foldMaxDifferenceDb",
                                   "unitySumErrorDb",
                                   "foldCorrelation",
                                   "trimDb",
                                   "bedLoudnessLufs",
                                   "bedTruePeakDbtp",
                                   "sourceLoudnessRangeLu",
                                   "sourceMaxMomentaryLufs",
                                   "sourceMaxShortTermLufs",
                                   "foldLoudnessRangeLu",
                                   "foldMaxMomentaryLufs",
                                   "foldMaxShortTermLufs",
                                   "bedLoudnessRangeLu",
                                   "bedMaxMomentaryLufs",
                                   "bedMaxShortTermLufs"};

// The outputs a batch can write, each a column of the CSV and a member of "outputs".
bool batchOutput(Output output)
{
    return output != Output::snapshot;
}

// Samples at full scale in the files, and samples the engine's clamp changed.
juce::int64 clippedSamples(const juce::var& qc)
{
    juce::int64 total = 0;
    if (auto* clipped = qc["clippedSamples"].getDynamicObject())
        for (const auto& property : clipped->getProperties())
            total += static_cast<juce::int64>(property.value);
    return total;
}

juce::int64 clampedSamples(const juce::var& qc)
{
    juce::int64 total = 0;
    if (const auto* clamped = qc["clampedSamples"].getArray())
        for (const auto& channel : *clamped)
            total += static_cast<juce::int64>(channel["samples"]);
    return total;
}

bool above(const juce::var& db, double limit)
{
    return (db.isDouble() || db.isInt() || db.isInt64()) && static_cast<double>(db) > limit;
}

// RFC 4180: a field with a comma, a quote or a line break is quoted, its quotes doubled.
juce::String csvField(const juce::String& text)
{
    return text.containsAnyOf(",\"\r\n") ? "\"" + text.replace("\"", "\"\"") + "\"" : text;
}

juce::String csvRow(juce::StringArray fields)
{
    for (auto& field : fields)
        field = csvField(field);
    return fields.joinIntoString(",") + "\n";
}

// The records of a CSV text, each split into its fields (RFC 4180).
std::vector<juce::StringArray> csvRecords(const juce::String& text)
{
    std::vector<juce::StringArray> records;
    juce::StringArray record;
    juce::String field;
    bool quoted = false, any = false;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        any = true;
        if (quoted)
        {
            if (c == '"' && *p == '"')
                field += p.getAndAdvance();
            else if (c == '"')
                quoted = false;
            else
                field += c;
        }
        else if (c == '"')
            quoted = true;
        else if (c == ',')
        {
            record.add(field);
            field.clear();
        }
        else if (c == '\n')
        {
            record.add(field.trimCharactersAtEnd("\r"));
            records.push_back(record);
            record.clear();
            field.clear();
            any = false;
        }
        else
            field += c;
    }
    if (quoted)
        failUsage("a quoted field is not closed");
    if (any)
    {
        record.add(field);
        records.push_back(record);
    }
    return records;
}

juce::StringArray csvHeader()
{
    juce::StringArray header{"index", "input", "layout"};
    for (int o = 0; o < numOutputs; ++o)
        if (batchOutput(static_cast<Output>(o)))
            header.add(outputKind(static_cast<Output>(o)).name);
    header.addArray({"verdict", "reason", "notes"});
    for (const auto* figure : figures)
        header.add(figure);
    header.addArray({"clippedSamples", "clampedSamples", "message"});
    return header;
}

juce::String csvOf(const std::vector<juce::StringArray>& rows)
{
    juce::String out = csvRow(csvHeader());
    for (const auto& row : rows)
        out << csvRow(row);
    return out;
}

juce::var jsonOf(const juce::Array<juce::var>& files, juce::int64 batchSize,
                 const juce::String& shard)
{
    std::map<juce::String, int> totals;
    for (const auto& file : files)
        ++totals[file["verdict"].toString()];
    auto* summary = new juce::DynamicObject();
    const juce::var json(summary);
    summary->setProperty("schemaVersion", qcSchemaVersion);
    summary->setProperty("tool", toolVersion());
    summary->setProperty("batchSize", batchSize);
    if (shard.isNotEmpty())
        summary->setProperty("shard", shard);
    for (const char* verdict : {"ok", "check", "skipped", "failed"})
        summary->setProperty(verdict, totals[verdict]);
    summary->setProperty("files", files);
    return json;
}

juce::String shardOf(const BatchPlan& plan)
{
    return plan.shardCount > 1 ? juce::String(plan.shardIndex) + "/" + juce::String(plan.shardCount)
                               : juce::String();
}

juce::var stringList(const juce::StringArray& texts)
{
    return juce::Array<juce::var>(texts.begin(), texts.size());
}

// A summary row's place in the batch; throws for one that has none.
juce::int64 indexOf(const juce::String& text, const juce::String& where)
{
    if (text.isEmpty() || !text.containsOnly("0123456789") || text.length() > 15)
        failUsage(where + ": a row without its place in the batch (not a summary of this tool?)");
    return text.getLargeIntValue();
}

// Each summary's path and text.
using Summaries = std::vector<std::pair<juce::String, juce::String>>;

juce::String mergeCsv(const Summaries& summaries)
{
    std::map<juce::int64, std::pair<juce::StringArray, juce::String>> rows; // index -> row, file
    const auto header = csvHeader();
    for (const auto& [name, text] : summaries)
    {
        auto records = csvRecords(text);
        if (records.empty() || records.front() != header)
            failUsage(name + " does not start with the header of a summary of this version");
        for (size_t r = 1; r < records.size(); ++r)
        {
            const auto where = name + ":" + juce::String(r + 1);
            if (records[r].size() != header.size())
                failUsage(where + ": a row of " + juce::String(records[r].size()) +
                          " fields, not " + juce::String(header.size()));
            const auto index = indexOf(records[r][0], where);
            if (const auto other = rows.find(index); other != rows.end())
                failUsage(where + ": file " + records[r][0] + " of the batch is in " +
                          other->second.second + " as well");
            rows[index] = {records[r], name};
        }
    }
    std::vector<juce::StringArray> ordered;
    for (const auto& [index, row] : rows)
        ordered.push_back(row.first);
    return csvOf(ordered);
}

juce::String mergeJson(const Summaries& summaries)
{
    std::map<juce::int64, std::pair<juce::var, juce::String>> files; // index -> entry, file
    juce::int64 batchSize = -1;
    for (const auto& [name, text] : summaries)
    {
        const auto summary = juce::JSON::parse(text);
        const auto* entries = summary["files"].getArray();
        if (entries == nullptr || (int)summary["schemaVersion"] != qcSchemaVersion)
            failUsage(name + " is not a JSON summary of this version");
        const auto size = static_cast<juce::int64>(summary["batchSize"]);
        if (batchSize >= 0 && size != batchSize)
            failUsage(name + " is of a batch of " + juce::String(size) + " files, not " +
                      juce::String(batchSize) + " as the summaries before it");
        batchSize = size;
        for (const auto& entry : *entries)
        {
            const auto index = indexOf(entry["index"].toString(), name);
            if (index >= batchSize)
                failUsage(name + ": file " + juce::String(index) + " is past the batch's end");
            if (const auto other = files.find(index); other != files.end())
                failUsage(name + ": file " + juce::String(index) + " of the batch is in " +
                          other->second.second + " as well");
            files[index] = {entry, name};
        }
    }
    juce::Array<juce::var> ordered;
    for (const auto& [index, entry] : files)
        ordered.add(entry.first);
    return juce::JSON::toString(jsonOf(ordered, batchSize, {})) + "\n";
}

} // namespace

Verdict qcVerdict(const juce::var& qc)
{
    Verdict verdict;
    if (const auto* warnings = qc["warnings"].getArray())
        for (const auto& warning : *warnings)
            verdict.notes.add(warning.toString());
    if (qc.isObject() && clippedSamples(qc) > 0)
        verdict.notes.add("clipped samples");
    if (clampedSamples(qc) > 0)
        verdict.notes.add("clamped samples");
    if (above(qc["unitySumErrorDb"], exactBelowDb))
        verdict.notes.add("unity sum error");
    if (qc.isObject() && !static_cast<bool>(qc["stemsRoutedOut"]) &&
        above(qc["foldMaxDifferenceDb"], exactBelowDb))
        verdict.notes.add("fold differs from the source");
    verdict.verdict = verdict.notes.isEmpty() ? "ok" : "check";
    return verdict;
}

Verdict verdictOf(const BatchResult& result)
{
    auto verdict = qcVerdict(result.qc);
    switch (result.status)
    {
        case BatchResult::Status::skipped:
            verdict.verdict = "skipped";
            break;
        case BatchResult::Status::failed:
            verdict.verdict = "failed";
            break;
        case BatchResult::Status::rendered:
            break;
    }
    return verdict;
}

juce::String summaryCsv(const BatchPlan& plan, const std::vector<BatchResult>& results)
{
    std::vector<juce::StringArray> rows;
    for (size_t i = 0; i < results.size(); ++i)
    {
        const auto& job = plan.jobs[i];
        const auto& qc = results[i].qc;
        const auto verdict = verdictOf(results[i]);
        juce::StringArray row{juce::String(job.index), job.name, job.request.bed->name};
        for (int o = 0; o < numOutputs; ++o)
            if (const auto output = static_cast<Output>(o); batchOutput(output))
                row.add(job.request.writes(output) ? job.request.output(output).getFullPathName()
                                                   : juce::String());
        row.addArray({verdict.verdict, results[i].reason, verdict.notes.joinIntoString("; ")});
        for (const auto* figure : figures)
            row.add(qc[figure].isVoid() ? juce::String() : qc[figure].toString());
        for (const auto count : {clippedSamples, clampedSamples})
            row.add(qc.isObject() ? juce::String(count(qc)) : juce::String());
        row.add(results[i].message);
        rows.push_back(row);
    }
    return csvOf(rows);
}

juce::String summaryJson(const BatchPlan& plan, const std::vector<BatchResult>& results)
{
    juce::Array<juce::var> files;
    for (size_t i = 0; i < results.size(); ++i)
    {
        const auto& job = plan.jobs[i];
        const auto verdict = verdictOf(results[i]);
        auto* entry = new juce::DynamicObject();
        files.add(juce::var(entry));
        entry->setProperty("index", (juce::int64)job.index);
        entry->setProperty("input", job.name);
        auto* outputs = new juce::DynamicObject();
        entry->setProperty("outputs", juce::var(outputs));
        for (int o = 0; o < numOutputs; ++o)
            if (const auto output = static_cast<Output>(o); job.request.writes(output))
                outputs->setProperty(outputKind(output).name,
                                     job.request.output(output).getFullPathName());
        entry->setProperty("verdict", verdict.verdict);
        entry->setProperty("reason", results[i].reason);
        entry->setProperty("notes", stringList(verdict.notes));
        if (results[i].message.isNotEmpty())
            entry->setProperty("message", results[i].message);
        if (results[i].qc.isObject())
            entry->setProperty("qc", results[i].qc);
    }
    return juce::JSON::toString(jsonOf(files, (juce::int64)plan.batchSize, shardOf(plan))) + "\n";
}

void writeSummaries(const BatchPlan& plan, const std::vector<BatchResult>& results,
                    const juce::File& csv, const juce::File& json)
{
    OutputTransaction outputs;
    const std::pair<juce::File, juce::String> summaries[] = {
        {csv, csv == juce::File() ? juce::String() : summaryCsv(plan, results)},
        {json, json == juce::File() ? juce::String() : summaryJson(plan, results)}};
    for (const auto& [target, text] : summaries)
        if (target != juce::File())
        {
            auto& file = outputs.add(target);
            file.check(file.stream().writeText(text, false, false, nullptr));
        }
    outputs.commit();
}

juce::String mergeSummaries(const std::vector<juce::File>& summaries)
{
    if (summaries.empty())
        failUsage("--merge-summaries needs the summaries to merge");
    Summaries texts;
    int json = 0;
    for (const auto& file : summaries)
    {
        const auto data = readSmallFile(file, maxSummaryBytes, "summary");
        texts.emplace_back(
            file.getFullPathName(),
            juce::String::fromUTF8(static_cast<const char*>(data.getData()), (int)data.getSize()));
        json += texts.back().second.trimStart().startsWithChar('{') ? 1 : 0;
    }
    if (json != 0 && json != (int)texts.size())
        failUsage("--merge-summaries takes CSV summaries or JSON summaries, not both");
    return json > 0 ? mergeJson(texts) : mergeCsv(texts);
}

} // namespace skyfold::render
