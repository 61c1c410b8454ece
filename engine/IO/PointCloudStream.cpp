#include "engine/IO/PointCloudStream.h"

#include "engine/IO/FormatDetection.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/PointCloudFormats.h"
#include "engine/IO/PointCloudText.h"

#include <cerrno>
#include <charconv>
#include <sys/stat.h>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <system_error>
#include <unistd.h>

namespace zorva::PointCloudStream {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kStreamWindow = 65536;     // read-ahead of dense samples and the PLY header window
constexpr std::int64_t kStreamLasHeader = 400;     // bytes the LAS header is read from
constexpr std::int64_t kStreamTextReadAhead = 8192;
constexpr std::int64_t kStreamTextReserve = 1048576;
// A sampled text line longer than this is counted but not decoded: no point
// line is that long, and a file without line feeds must not be read into
// memory as one line.
constexpr std::int64_t kStreamLongestLine = 65536;

// Sampled records are read in blocks: one pread of up to this many bytes
// serves every sampled record inside it, so the buffer stays bounded and
// the number of system calls follows the file size over the block, not the
// number of records.
constexpr std::int64_t kStreamRecordBlock = 262144;

// Read-ahead for records `gap` bytes apart: one block serves several records
// when they are close, else each record is read alone (a system call costs
// about as much as copying a few hundred kilobytes).
std::int64_t streamReadAhead(double gap, std::int64_t recordLength) {
    return gap < double(kStreamRecordBlock) / 2 ? kStreamRecordBlock : recordLength;
}

double plyValueAt(std::string_view record, std::int64_t offset, const std::string& type, bool big) {
    const std::int64_t n = plySize(type);
    std::uint64_t bits = 0;
    for (std::int64_t k = 0; k < n; ++k) {
        const std::uint64_t byte = static_cast<unsigned char>(record[offset + (big ? k : n - 1 - k)]);
        bits = (bits << 8) | byte;
    }
    if (type == "float" || type == "float32") {
        const auto b32 = static_cast<std::uint32_t>(bits);
        float f;
        std::memcpy(&f, &b32, 4);
        return f;
    }
    if (type == "double" || type == "float64") {
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    if (type == "char" || type == "int8") return static_cast<std::int8_t>(bits);
    if (type == "short" || type == "int16") return static_cast<std::int16_t>(bits);
    if (type == "int" || type == "int32") return static_cast<std::int32_t>(bits);
    return static_cast<double>(bits);
}

std::uint8_t plySampleChannel(double v) {
    if (!(v < 255)) return 255;  // NaN too
    if (v < 0) return 0;
    return static_cast<std::uint8_t>(v);
}

}  // namespace

// ---- bytes by range --------------------------------------------------------------

PointFileBytes::PointFileBytes(std::string_view memory) : memory_(memory), size_(std::int64_t(memory.size())) {}

PointFileBytes PointFileBytes::open(const fs::path& file) {
    PointFileBytes bytes;
    bytes.fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (bytes.fd_ < 0) throw std::system_error(errno, std::generic_category(), file.string());
    struct stat info {};
    if (::fstat(bytes.fd_, &info) != 0) throw std::system_error(errno, std::generic_category(), file.string());
    if (S_ISDIR(info.st_mode)) throw std::system_error(EISDIR, std::generic_category(), file.string());
    bytes.size_ = static_cast<std::int64_t>(info.st_size);
    return bytes;
}

PointFileBytes::PointFileBytes(PointFileBytes&& other) noexcept
    : memory_(other.memory_), fd_(other.fd_), size_(other.size_), buffer_(std::move(other.buffer_)),
      bufferStart_(other.bufferStart_) {
    other.fd_ = -1;
}

PointFileBytes::~PointFileBytes() {
    if (fd_ >= 0) ::close(fd_);
}

std::string_view PointFileBytes::at(std::int64_t offset, std::int64_t length, std::int64_t readAhead) {
    if (offset < 0 || length <= 0 || offset >= size_) return {};
    length = std::min(length, size_ - offset);
    if (fd_ < 0) return memory_.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    const std::int64_t end = bufferStart_ + std::int64_t(buffer_.size());
    if (offset >= bufferStart_ && offset + length <= end)
        return std::string_view(buffer_).substr(static_cast<std::size_t>(offset - bufferStart_),
                                                static_cast<std::size_t>(length));
    const std::int64_t want = std::min(std::max(length, readAhead), size_ - offset);
    buffer_.resize(static_cast<std::size_t>(want));
    std::int64_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(fd_, buffer_.data() + got, static_cast<std::size_t>(want - got), offset + got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // shortened meanwhile, or unreadable: what was read stands
        got += n;
    }
    buffer_.resize(static_cast<std::size_t>(got));
    bufferStart_ = offset;
    return std::string_view(buffer_).substr(0, static_cast<std::size_t>(std::min(length, got)));
}

// ---- samplers --------------------------------------------------------------------

std::pair<LASReader::Header, Sample> sampleLAS(PointFileBytes& data, std::int64_t maxPoints) {
    const LASReader::Header header = LASReader::header(std::string(data.at(0, kStreamLasHeader)));
    const LASReader::RecordPick pick = LASReader::RecordPick::of(header, data.size(), maxPoints);
    const std::int64_t ahead = streamReadAhead(pick.step * double(header.recordLength), header.recordLength);
    LASReader::RecordDecoder decoder(header);
    decoder.reserve(static_cast<std::size_t>(pick.count));
    for (std::int64_t i = 0; i < pick.count; ++i) {
        const std::string_view record =
            data.at(header.offsetToPoints + pick.index(i) * header.recordLength, header.recordLength, ahead);
        if (std::int64_t(record.size()) < header.recordLength) break;  // the file was shortened
        decoder.add(reinterpret_cast<const unsigned char*>(record.data()));
    }
    LASReader::ReadResult r = std::move(decoder).finish();
    Sample sample{std::move(r.points), std::move(r.classes), header.pointCount, false};
    return {header, std::move(sample)};
}

std::int64_t plySize(std::string_view type) {
    if (type == "char" || type == "uchar" || type == "int8" || type == "uint8") return 1;
    if (type == "short" || type == "ushort" || type == "int16" || type == "uint16") return 2;
    if (type == "double" || type == "float64") return 8;
    return 4;
}

std::optional<PLYLayout> plyLayout(std::string_view data) {
    const std::string_view window = data.substr(0, std::min<std::size_t>(data.size(), kStreamWindow));
    if (window.size() <= 10 || !window.starts_with("ply")) return std::nullopt;
    const std::size_t marker = window.find("end_header");
    if (marker == std::string_view::npos) return std::nullopt;
    const std::size_t lf = window.find('\n', marker + 10);
    if (lf == std::string_view::npos) return std::nullopt;  // the header end cannot be placed

    PLYLayout layout;
    layout.headerEnd = static_cast<std::int64_t>(lf + 1);
    std::string format = "ascii";
    int elements = 0;
    bool inVertex = false, vertexFirst = false, listProperty = false;
    PointCloudText::forEachLine(window.substr(0, lf + 1), [&](std::string_view line) {
        std::vector<std::string_view> t;
        PointCloudText::forEachField(line, [](char c) { return c == ' '; }, [&](std::string_view w) { t.push_back(w); });
        if (t.empty()) return;
        if (t[0] == "format" && t.size() >= 2) {
            format = std::string(t[1]);
        } else if (t[0] == "element") {
            ++elements;
            inVertex = t.size() >= 3 && t[1] == "vertex";
            if (!inVertex) return;
            long long count = 0;
            const auto [end, error] = std::from_chars(t[2].data(), t[2].data() + t[2].size(), count);
            layout.vertexCount = error == std::errc() && end == t[2].data() + t[2].size() ? count : 0;
            vertexFirst = elements == 1;
        } else if (t[0] == "property" && inVertex) {
            if (t.size() >= 2 && t[1] == "list")
                listProperty = true;
            else if (t.size() >= 3)
                layout.props.emplace_back(std::string(t[2]), std::string(t[1]));
        }
    });
    if (!vertexFirst || listProperty || layout.vertexCount <= 0) return std::nullopt;
    layout.binary = format != "ascii";
    layout.big = format == "binary_big_endian";
    layout.onlyVertices = elements == 1;
    return layout;
}

Sample sampleBinaryPLY(PointFileBytes& data, const PLYLayout& layout, std::int64_t maxPoints) {
    std::int64_t stride = 0;
    std::map<std::string, std::pair<std::int64_t, std::string>, std::less<>> table;
    for (const auto& [name, type] : layout.props) {
        table[name] = {stride, type};
        stride += plySize(type);
    }
    stride = std::max<std::int64_t>(stride, 1);
    const std::int64_t available =
        std::min(std::max<std::int64_t>((data.size() - layout.headerEnd) / stride, 0), layout.vertexCount);
    const std::int64_t n = maxPoints > 0 && maxPoints < available ? maxPoints : available;
    const double step = n < 1 ? 1.0 : double(available) / double(n);
    auto find = [&](std::initializer_list<std::string_view> names) -> const std::pair<std::int64_t, std::string>* {
        for (auto name : names)
            if (auto it = table.find(name); it != table.end()) return &it->second;
        return nullptr;
    };
    const auto *px = find({"x"}), *py = find({"y"}), *pz = find({"z"});
    const auto *pr = find({"red", "r"}), *pg = find({"green", "g"}), *pb = find({"blue", "b"});
    const auto* pi = find({"intensity", "scalar_intensity"});
    const auto* red = find({"red"});
    const bool floatRed = red && red->second.starts_with("float");

    Sample sample;
    sample.total = layout.vertexCount;
    sample.points.reserve(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
    const std::int64_t ahead = streamReadAhead(step * double(stride), stride);
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t index = std::min(available - 1, static_cast<std::int64_t>(double(i) * step));
        const std::string_view record = data.at(layout.headerEnd + index * stride, stride, ahead);
        if (std::int64_t(record.size()) < stride) break;  // the file was shortened
        auto value = [&](const std::pair<std::int64_t, std::string>* p) {
            return p ? plyValueAt(record, p->first, p->second, layout.big) : 0.0;
        };
        CloudPoint point(Vec3(value(px), value(py), value(pz)));
        if (pr && pg && pb) {
            double c[3] = {value(pr), value(pg), value(pb)};
            if (floatRed && c[0] <= 1 && c[1] <= 1 && c[2] <= 1)
                for (double& v : c) v *= 255;
            point.color = std::array<std::uint8_t, 3>{plySampleChannel(c[0]), plySampleChannel(c[1]), plySampleChannel(c[2])};
        }
        if (pi) point.intensity = value(pi);
        sample.points.push_back(point);
    }
    return sample;
}

Sample sampleText(PointFileBytes& data, std::int64_t maxPoints, std::int64_t start, std::optional<std::int64_t> end) {
    const std::int64_t m = std::max<std::int64_t>(maxPoints, 1);
    Sample sample;
    sample.estimated = true;
    sample.points.reserve(static_cast<std::size_t>(std::min(m, kStreamTextReserve)));
    const std::int64_t stop = end ? std::min(*end, data.size()) : data.size();
    if (start < 0) start = 0;
    if (start >= stop) return sample;

    // The first line feed at or after `from`, or `stop`.
    auto lineFeedFrom = [&](std::int64_t from) {
        while (from < stop) {
            const std::string_view chunk = data.at(from, stop - from, kStreamTextReadAhead);
            if (chunk.empty()) return stop;
            if (const void* hit = std::memchr(chunk.data(), '\n', chunk.size()))
                return from + (static_cast<const char*>(hit) - chunk.data());
            from += std::int64_t(chunk.size());
        }
        return stop;
    };

    const std::int64_t span = stop - start;
    std::int64_t next = start, attempts = 0, countedBytes = 0, countedLines = 0;
    while (attempts < m) {
        const auto target = start + static_cast<std::int64_t>(double(attempts) * double(span) / double(m));
        std::int64_t pos = std::max(target, next);
        if (start < pos && pos < stop) {
            const std::int64_t lf = lineFeedFrom(pos - 1);
            if (lf >= stop) break;
            pos = lf + 1;
        }
        if (pos >= stop) break;
        ++attempts;
        const std::int64_t lineEnd = lineFeedFrom(pos);
        next = lineEnd + 1;
        const std::int64_t length = lineEnd - pos;
        if (length == 0) continue;
        countedBytes += length + 1;
        ++countedLines;
        if (length > kStreamLongestLine) continue;
        const std::string line(data.at(pos, length, kStreamTextReadAhead));
        const std::vector<CloudPoint> found = PointCloud::parseText(line);
        if (!found.empty()) sample.points.push_back(found.front());
    }
    const double average = std::max(countedLines > 0 ? double(countedBytes) / double(countedLines) : 1.0, 1.0);
    sample.total = std::max(static_cast<std::int64_t>(std::round(double(span) / average)),
                            static_cast<std::int64_t>(sample.points.size()));
    return sample;
}

std::optional<Sample> sample(const fs::path& file, std::int64_t maxPoints) {
    PointFileBytes data = PointFileBytes::open(file);
    const std::string ext = FileImport::lowerExtension(file);
    if (ext == "las") return sampleLAS(data, maxPoints).second;
    if (ext == "ply") {
        const auto layout = plyLayout(std::string(data.at(0, kStreamWindow)));
        if (!layout) return std::nullopt;
        if (layout->binary) return sampleBinaryPLY(data, *layout, maxPoints);
        if (!layout->onlyVertices) return std::nullopt;  // faces: the whole-file reader
        Sample s = sampleText(data, maxPoints, layout->headerEnd);
        s.total = layout->vertexCount;
        s.estimated = false;
        return s;
    }
    if (ext == "xyz" || ext == "pts" || ext == "txt" || ext == "csv" || ext == "asc") return sampleText(data, maxPoints, 0);
    return std::nullopt;
}

LoadResult load(const fs::path& file, const PointCloudOptions& options, Vec3 origin, std::optional<std::int64_t> threshold) {
    std::error_code ec;
    const auto rawSize = fs::file_size(file, ec);
    const std::int64_t size = ec ? 0 : static_cast<std::int64_t>(rawSize);
    const std::string ext = FileImport::lowerExtension(file);
    if (size > threshold.value_or(streamThreshold.load())) {
        const std::int64_t limit = options.maxPoints < 1 ? 0 : options.voxel > 0 ? std::min<std::int64_t>(options.maxPoints, INT64_MAX / 4) * 4 : options.maxPoints;
        if (std::optional<Sample> s = sample(file, limit)) {
            if (s->points.empty()) throw PointCloud::CloudError("No points found.");
            if (origin != Vec3())
                for (CloudPoint& p : s->points) p.p = p.p - origin;
            LoadResult out{PointCloud::entities(s->points, options), s->total, true};
            if (!out.entities.empty() && out.entities.size() == s->classes.size())
                for (std::size_t i = 0; i < s->classes.size(); ++i)
                    if (s->classes[i] != 0) out.entities[i].props["class"] = std::to_string(s->classes[i]);
            return out;
        }
    }
    const std::string bytes = FileImport::readBytes(file);
    if (ext == "las") {
        PointCloud::Loaded loaded = LASReader::entities(bytes, options, origin);
        return {std::move(loaded.entities), loaded.total, false};
    }
    PointCloud::Loaded loaded = PointCloud::load(bytes, ext, options);
    return {std::move(loaded.entities), loaded.total, false};
}

void registerImport() {
    FileImport::registerReader("las", [](const FileImport::ImportRequest& request) {
        LoadResult loaded = load(request.file, PointCloudFormats::importOptions(request.reference));
        const std::size_t kept = loaded.entities.size();
        FileImport::ImportResult result{FileImport::wrapEntities(std::move(loaded.entities), true, request.reference), {}};
        result.summary = std::to_string(kept) + " of " + std::to_string(loaded.total) + " LAS points";
        return result;
    });
}

}  // namespace zorva::PointCloudStream
