/*
 * Pairs a list in order of use with a hash index of iterators into it, so finding, promoting and
 * evicting a result take constant time on average. Keep adds to the list, the index and the byte
 * count, and Release takes from all three, so they agree between calls. Surfaces go through
 * ReleaseSurface, so a cache may be destroyed after SDL's video has shut down.
 */
#include "media/velkorntransforms.h"

#include <cstring>
#include <iterator>
#include <new>

#include "media/velkornsurface.h"

namespace {

// As bits, 0.0f and -0.0f make different keys, while a NaN matches an identical NaN.
Uint32 Bits(float value)
{
    Uint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::size_t SizeOf(const SDL_Surface* surface)
{
    return static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(surface->h);
}

}  // namespace

bool VelkornTransforms::Key::operator==(const Key& other) const
{
    return angle == other.angle && xscale == other.xscale && yscale == other.yscale &&
           flags == other.flags;
}

VelkornTransforms::Key VelkornTransforms::KeyOf(float degrees, float xscale, float yscale,
                                                Uint8 flags)
{
    return {Bits(degrees), Bits(xscale), Bits(yscale), flags};
}

std::size_t VelkornTransforms::KeyHash::operator()(const Key& key) const
{
    std::size_t hash = key.flags;
    for (const Uint32 part : {key.angle, key.xscale, key.yscale})
        hash = hash * 1000003u ^ std::hash<Uint32>()(part);
    return hash;
}

VelkornTransforms::VelkornTransforms(std::size_t results, std::size_t limit)
    : maxResults(results), maxBytes(limit)
{
}

VelkornTransforms::~VelkornTransforms()
{
    Clear();
}

SDL_Surface* VelkornTransforms::Find(const Key& key)
{
    const auto found = index.find(key);
    if (found == index.end()) return nullptr;
    // Splicing moves the node without invalidating its iterator, so the index needs no update.
    entries.splice(entries.begin(), entries, found->second);
    return found->second->result;
}

bool VelkornTransforms::Keep(const Key& key, SDL_Surface* result)
{
    const auto kept = index.find(key);
    if (kept != index.end()) Release(kept->second);
    try {
        entries.push_front({key, result});
    } catch (const std::bad_alloc&) {
        return false;
    }
    try {
        index.emplace(key, entries.begin());
    } catch (const std::bad_alloc&) {
        // Drops only the entry: the surface stays the caller's.
        entries.pop_front();
        return false;
    }
    bytes += SizeOf(result);
    // With maxResults 2, a third result pushes out the list's last; the size check spares the
    // newest.
    while (entries.size() > 1 && (entries.size() > maxResults || bytes > maxBytes))
        Release(std::prev(entries.end()));
    return true;
}

void VelkornTransforms::Clear()
{
    for (const Entry& entry : entries) ReleaseSurface(entry.result);
    entries.clear();
    index.clear();
    bytes = 0;
}

void VelkornTransforms::Release(std::list<Entry>::iterator entry)
{
    // The size is read while the surface still exists, and the index is erased before the entry
    // that holds the key.
    bytes -= SizeOf(entry->result);
    index.erase(entry->key);
    ReleaseSurface(entry->result);
    entries.erase(entry);
}

std::size_t VelkornTransforms::Results() const
{
    return entries.size();
}

std::size_t VelkornTransforms::Bytes() const
{
    return bytes;
}
