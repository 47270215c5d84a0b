#include "batch/BatchSummary.h"

#include "output/OutputTransaction.h"

#include <map>

namespace skyfold::render
{
namespace
{

// The same limit the plug-in's QC panel holds the unity sum to.
constexpr double exactBelowDb = -60.0;

// The QC figures in the summary, by their names in the QC report.
constexpr const char* figures[] = {"seconds",          "sourceLoudnessLufs", "sourceTruePeakDbtp",
                                   "foldLoudnessLufs", "foldTruePeakDbtp",   "foldMaxDifferenceDb",
                                   "unitySumErrorDb",  "foldCorrelation"};

juce::int64 clippedSamples(const juce::var& qc)
{
    juce::int64 total = 0;
    if (auto* clipped = qc["clippedSamples"].getDynamicObject())
        for (const auto& property : clipped->getProperties())
            total += static_cast<juce::int64>(property.value);
    return total;
}

bool above(const juce::var& db, double limit)
{
    return (db.isDouble() || db.isInt() || db.isInt64()) && static_cast<double>(db) > limit;
}

juce::StringArray outputNames(const RenderRequest& request)
{
    juce::StringArray names;
    for (const auto& output : request.written())
        names.add(output.second.getFullPathName());
    return names;
}

// RFC 4180: a field with a comma, a quote or a line break is quoted, its quotes doubled.
juce::String csvField(const juce::String& text)
{
    return text.containsAnyOf(",\"\r\n") ? "\"" + text.replace("\"", "\"\"") + "\"" : text;
}

} // namespace

Verdict verdictOf(const BatchResult& result)
{
    if (result.status != BatchResult::Status::rendered)
        return {result.status == BatchResult::Status::skipped ? "skipped" : "failed", {}};
    const auto& qc = result.qc;
    Verdict verdict;
    if (const auto* warnings = qc["warnings"].getArray())
        for (const auto& warning : *warnings)
            verdict.notes.add(warning.toString());
    if (clippedSamples(qc) > 0)
        verdict.notes.add("clipped samples");
    if (above(qc["unitySumErrorDb"], exactBelowDb))
        verdict.notes.add("unity sum error");
    if (!static_cast<bool>(qc["stemsRoutedOut"]) && above(qc["foldMaxDifferenceDb"], exactBelowDb))
        verdict.notes.add("fold differs from the source");
    verdict.verdict = verdict.notes.isEmpty() ? "ok" : "check";
    return verdict;
}

juce::String summaryCsv(const BatchPlan& plan, const std::vector<BatchResult>& results)
{
    juce::StringArray header{"input", "outputs", "bed", "verdict", "notes"};
    for (const auto* figure : figures)
        header.add(figure);
    header.addArray({"clippedSamples", "message"});
    juce::String out = header.joinIntoString(",") + "\n";

    for (size_t i = 0; i < results.size(); ++i)
    {
        const auto& job = plan.jobs[i];
        const auto& qc = results[i].qc;
        const auto verdict = verdictOf(results[i]);
        juce::StringArray row{job.name, outputNames(job.request).joinIntoString(";"),
                              job.request.bed->name, verdict.verdict,
                              verdict.notes.joinIntoString("; ")};
        for (const auto* figure : figures)
            row.add(qc[figure].isVoid() ? juce::String() : qc[figure].toString());
        row.add(qc.isObject() ? juce::String(clippedSamples(qc)) : juce::String());
        row.add(results[i].message);
        for (auto& field : row)
            field = csvField(field);
        out << row.joinIntoString(",") << "\n";
    }
    return out;
}

juce::String summaryJson(const BatchPlan& plan, const std::vector<BatchResult>& results)
{
    juce::Array<juce::var> files;
    std::map<juce::String, int> totals;
    for (size_t i = 0; i < results.size(); ++i)
    {
        const auto& job = plan.jobs[i];
        const auto verdict = verdictOf(results[i]);
        auto entry = std::make_unique<juce::DynamicObject>();
        entry->setProperty("input", job.name);
        juce::Array<juce::var> outputs;
        for (const auto& name : outputNames(job.request))
            outputs.add(name);
        entry->setProperty("outputs", outputs);
        entry->setProperty("verdict", verdict.verdict);
        juce::Array<juce::var> notes;
        for (const auto& note : verdict.notes)
            notes.add(note);
        entry->setProperty("notes", notes);
        if (results[i].message.isNotEmpty())
            entry->setProperty("message", results[i].message);
        if (results[i].qc.isObject())
            entry->setProperty("qc", results[i].qc);
        files.add(entry.release());
        ++totals[verdict.verdict];
    }
    auto summary = std::make_unique<juce::DynamicObject>();
    for (const char* verdict : {"ok", "check", "skipped", "failed"})
        summary->setProperty(verdict, totals[verdict]);
    summary->setProperty("files", files);
    return juce::JSON::toString(juce::var(summary.release())) + "\n";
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

} // namespace skyfold::render
