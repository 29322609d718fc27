#include "GapBuffer.h"

#include <algorithm>
#include <cstring>

namespace lexitally {

namespace {

// The least room left for typing when the gap has to grow, and the share of
// the text added to it, so that growing is rare whatever is inserted.
constexpr qsizetype LeastGap = 64 * 1024;
constexpr qsizetype GapShare = 16;

}  // namespace

std::pair<std::string_view, std::string_view> GapBuffer::Runs(qsizetype from, qsizetype to) const
{
    const char* data = bytes_.constData();
    const qsizetype gap = gapEnd_ - gapStart_;
    if (to <= gapStart_)
        return {{data + from, static_cast<std::size_t>(to - from)}, {}};
    if (from >= gapStart_)
        return {{data + from + gap, static_cast<std::size_t>(to - from)}, {}};
    return {{data + from, static_cast<std::size_t>(gapStart_ - from)},
            {data + gapEnd_, static_cast<std::size_t>(to - gapStart_)}};
}

QByteArray GapBuffer::Copy(qsizetype from, qsizetype to) const
{
    const auto [first, second] = Runs(from, to);
    QByteArray copy(first.data(), static_cast<qsizetype>(first.size()));
    copy.append(second.data(), static_cast<qsizetype>(second.size()));
    return copy;
}

qsizetype GapBuffer::IndexOf(char c, qsizetype from, qsizetype to) const
{
    if (from >= to)
        return -1;
    // An empty run may have no data at all, which memchr may not be given.
    const auto [first, second] = Runs(from, to);
    if (const void* found = first.empty() ? nullptr : std::memchr(first.data(), c, first.size()))
        return from + (static_cast<const char*>(found) - first.data());
    if (const void* found = second.empty() ? nullptr : std::memchr(second.data(), c, second.size()))
        return from + static_cast<qsizetype>(first.size()) + (static_cast<const char*>(found) - second.data());
    return -1;
}

namespace {

// The last `c` of `run`, or nothing: glibc's memrchr where there is one,
// which reads a word at a time.
const char* FindLast(std::string_view run, char c)
{
#ifdef __GLIBC__
    return run.empty() ? nullptr : static_cast<const char*>(::memrchr(run.data(), c, run.size()));
#else
    const std::size_t at = run.rfind(c);
    return at == std::string_view::npos ? nullptr : run.data() + at;
#endif
}

}  // namespace

qsizetype GapBuffer::LastIndexOf(char c, qsizetype from, qsizetype to) const
{
    if (from >= to)
        return -1;
    const auto [first, second] = Runs(from, to);
    if (const char* found = FindLast(second, c))
        return from + static_cast<qsizetype>(first.size()) + (found - second.data());
    if (const char* found = FindLast(first, c))
        return from + (found - first.data());
    return -1;
}

void GapBuffer::Replace(qsizetype position, qsizetype length, QByteArray bytes)
{
    if (Size() == 0) {
        // A first paste is not copied.
        bytes_ = std::move(bytes);
        gapStart_ = gapEnd_ = bytes_.size();
        return;
    }
    MoveGap(position);
    gapEnd_ += length;
    const qsizetype inserted = bytes.size();
    if (gapEnd_ - gapStart_ < inserted) {
        // Grown where it ends, which the allocator can often do without a
        // copy (a large block is remapped); only what stands after the gap
        // moves.
        const qsizetype size = Size();
        const qsizetype grow = std::max(LeastGap, inserted + (size + inserted) / GapShare) - (gapEnd_ - gapStart_);
        const qsizetype after = bytes_.size() - gapEnd_;
        bytes_.resize(bytes_.size() + grow);
        char* data = bytes_.data();
        std::memmove(data + gapEnd_ + grow, data + gapEnd_, static_cast<std::size_t>(after));
        gapEnd_ += grow;
    }
    std::memcpy(bytes_.data() + gapStart_, bytes.constData(), static_cast<std::size_t>(inserted));
    gapStart_ += inserted;
}

std::string_view GapBuffer::Whole() const
{
    MoveGap(Size());
    return {bytes_.constData(), static_cast<std::size_t>(gapStart_)};
}

void GapBuffer::MoveGap(qsizetype position) const
{
    if (position == gapStart_)
        return;
    char* data = bytes_.data();
    const qsizetype gap = gapEnd_ - gapStart_;
    if (position < gapStart_)
        std::memmove(data + position + gap, data + position, static_cast<std::size_t>(gapStart_ - position));
    else
        std::memmove(data + gapStart_, data + gapEnd_, static_cast<std::size_t>(position - gapStart_));
    gapStart_ = position;
    gapEnd_ = position + gap;
}

}  // namespace lexitally
