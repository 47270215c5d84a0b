#include "output/PendingFile.h"

#include "system/Failure.h"
#include "system/SystemText.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skyfold::render
{

// A buffered stream over a file descriptor. Unlike a plain file stream it retries short
// writes, so a full disk is reported with its errno instead of as a silent short count.
class PendingFile::Sink : public juce::OutputStream
{
public:
    explicit Sink(int descriptor) : fd(descriptor) { buffer.reserve(bufferSize); }
    ~Sink() override { closeFile(); }

    bool write(const void* data, size_t size) override
    {
        if (error != 0)
            return false;
        const auto* bytes = static_cast<const char*>(data);
        if (buffer.size() + size > bufferSize && !flushBuffer())
            return false;
        if (size >= bufferSize && !writeAll(bytes, size))
            return false;
        if (size < bufferSize)
            buffer.insert(buffer.end(), bytes, bytes + size);
        position += static_cast<juce::int64>(size);
        return true;
    }

    void flush() override { flushBuffer(); }

    bool setPosition(juce::int64 newPosition) override
    {
        if (!flushBuffer())
            return false;
        if (lseek(fd, static_cast<off_t>(newPosition), SEEK_SET) < 0)
            return fail();
        position = newPosition;
        return true;
    }

    juce::int64 getPosition() override { return position; }

    bool syncAndClose()
    {
        if (!flushBuffer() || fsync(fd) != 0)
            return fail();
        return closeFile();
    }

    int firstError() const { return error; }

private:
    static constexpr size_t bufferSize = 1 << 16;

    bool fail()
    {
        if (error == 0)
            error = errno != 0 ? errno : EIO;
        return false;
    }

    bool writeAll(const char* bytes, size_t size)
    {
        while (size > 0)
        {
            const auto written = ::write(fd, bytes, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return fail();
            bytes += written;
            size -= static_cast<size_t>(written);
        }
        return true;
    }

    bool flushBuffer()
    {
        if (error != 0)
            return false;
        const bool ok = writeAll(buffer.data(), buffer.size());
        buffer.clear();
        return ok;
    }

    bool closeFile()
    {
        if (fd < 0)
            return error == 0;
        const int result = close(fd);
        fd = -1;
        return result == 0 || fail();
    }

    int fd;
    int error = 0;
    juce::int64 position = 0;
    std::vector<char> buffer;
};

namespace
{

constexpr int nameAttempts = 100;
constexpr size_t randomLength = 6;

// The longest prefix of `name` of at most `bytes` bytes that does not cut a UTF-8 sequence.
std::string utf8Prefix(const std::string& name, size_t bytes)
{
    if (name.size() <= bytes)
        return name;
    while (bytes > 0 && (static_cast<unsigned char>(name[bytes]) & 0xc0) == 0x80)
        --bytes;
    return name.substr(0, bytes);
}

constexpr char nameLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// The NAME of ".NAME.xxxxxx": the target's name shortened as far as the directory's name
// limit needs.
std::string temporaryStem(const std::string& directory, const std::string& name)
{
    const long limit = pathconf(directory.c_str(), _PC_NAME_MAX);
    const size_t maxName = limit > 0 ? static_cast<size_t>(limit) : 255;
    const size_t extra = 2 + randomLength; // the two dots and the random letters
    return utf8Prefix(name, maxName > extra ? maxName - extra : 1);
}

// ".NAME.xxxxxx"
std::string temporaryName(const std::string& directory, const std::string& name)
{
    std::string suffix;
    auto& random = juce::Random::getSystemRandom();
    for (size_t i = 0; i < randomLength; ++i)
        suffix += nameLetters[random.nextInt(static_cast<int>(sizeof(nameLetters) - 1))];
    return "." + temporaryStem(directory, name) + "." + suffix;
}

// The NAME of an entry named like a temporary file, or nothing.
std::optional<std::string> stemOf(const std::string& entry)
{
    const size_t tail = 1 + randomLength;
    if (entry.size() < 2 + tail || entry[0] != '.' || entry[entry.size() - tail] != '.' ||
        entry.find_first_not_of(nameLetters, entry.size() - randomLength) != std::string::npos)
        return std::nullopt;
    return entry.substr(1, entry.size() - 1 - tail);
}

// Removes `path` when it is a regular file that no writer holds locked.
bool removeIfAbandoned(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info = {};
    const bool abandoned = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                           flock(fd, LOCK_EX | LOCK_NB) == 0 && unlink(path.c_str()) == 0;
    close(fd);
    return abandoned;
}

} // namespace

PendingFile::PendingFile(const juce::File& target) : targetFile(target)
{
    const auto name = target.getFullPathName();
    struct stat info = {};
    if (stat(name.toRawUTF8(), &info) == 0 && !S_ISREG(info.st_mode))
        failUsage("will not write " + name + ": it is " + fileKind(info.st_mode) +
                  ", and only regular files are replaced");
    const auto directory = target.getParentDirectory().getFullPathName().toStdString();
    if (!target.getParentDirectory().isDirectory())
        failFile("cannot write " + name + ": no such directory");

    const auto fileName = target.getFileName().toStdString();
    for (int attempt = 0; attempt < nameAttempts; ++attempt)
    {
        auto path = directory + "/" + temporaryName(directory, fileName);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            // Locked until this object goes, through a descriptor of its own that outlives
            // the stream's: a file left unlocked is one whose writer is gone.
            lock = dup(fd);
            if (lock >= 0)
                flock(lock, LOCK_EX | LOCK_NB);
            tempPath = std::move(path);
            sink = std::make_unique<Sink>(fd);
            return;
        }
        if (errno != EEXIST)
            failFile("cannot write " + name + ": " + systemReason(errno));
    }
    failFile("cannot write " + name + ": no free temporary name beside it");
}

PendingFile::~PendingFile()
{
    sink.reset();
    if (!tempPath.empty())
        unlink(tempPath.c_str());
    if (lock >= 0)
        close(lock);
}

juce::OutputStream& PendingFile::stream()
{
    return *sink;
}

void PendingFile::check(bool ok) const
{
    const int error = sink != nullptr ? sink->firstError() : 0;
    if (!ok || error != 0)
        failFile("cannot write " + targetFile.getFullPathName() +
                 (error != 0 ? ": " + systemReason(error) : juce::String()));
}

void PendingFile::finish()
{
    check(sink->syncAndClose());
}

int removeAbandonedTemporaries(const std::vector<juce::File>& targets)
{
    // Each folder is read once, however many targets it holds.
    std::map<std::string, std::set<std::string>> stems; // folder -> the NAMEs of its targets
    for (const auto& target : targets)
    {
        const auto directory = target.getParentDirectory().getFullPathName().toStdString();
        stems[directory].insert(temporaryStem(directory, target.getFileName().toStdString()));
    }
    int removed = 0;
    for (const auto& [directory, names] : stems)
    {
        DIR* const folder = opendir(directory.c_str());
        if (folder == nullptr)
            continue;
        std::vector<std::string> found;
        while (const dirent* entry = readdir(folder))
            if (const auto stem = stemOf(entry->d_name); stem && names.count(*stem) > 0)
                found.emplace_back(entry->d_name);
        closedir(folder);
        for (const auto& name : found)
            removed += removeIfAbandoned(directory + "/" + name) ? 1 : 0;
    }
    return removed;
}

} // namespace skyfold::render
