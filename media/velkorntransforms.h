#ifndef VELKORNTRANSFORMS_H
#define VELKORNTRANSFORMS_H

#include <SDL/SDL.h>

#include <cstddef>
#include <list>
#include <unordered_map>

// The results of transforming one image, kept to be drawn again: a star is drawn at the same
// angle and size frame after frame, and transforming it costs far more than blitting it. Results
// are found by the exact bits of what reaches the transformation besides the image itself, so a
// kept result is the one the transformation would make anew. Bounded in number and in bytes; the
// least recently used results are released first.
class VelkornTransforms {
public:
    // The angle in degrees and the factors as the transformation receives them, and its flags.
    struct Key {
        Uint32 angle;
        Uint32 xscale;
        Uint32 yscale;
        Uint8 flags;
        bool operator==(const Key& other) const;
    };
    static Key KeyOf(float degrees, float xscale, float yscale, Uint8 flags);

    static constexpr std::size_t DefaultResults = 4096;
    static constexpr std::size_t DefaultBytes = 32u << 20;

    explicit VelkornTransforms(std::size_t results = DefaultResults,
                               std::size_t bytes = DefaultBytes);
    ~VelkornTransforms();
    VelkornTransforms(const VelkornTransforms&) = delete;
    VelkornTransforms& operator=(const VelkornTransforms&) = delete;

    // The result kept for the key, which becomes the most recently used; null when there is none.
    SDL_Surface* Find(const Key& key);
    // Takes the result over, in place of any kept for the key, and releases the least recently
    // used ones while the bounds are exceeded; the newest stays, even alone beyond the bound on
    // bytes, until the next Keep. False, with the result not taken and nothing else changed but
    // the release of the one kept for the key, when there is no memory to keep it.
    bool Keep(const Key& key, SDL_Surface* result);
    // Releases every result.
    void Clear();

    std::size_t Results() const;
    std::size_t Bytes() const;

private:
    struct Entry {
        Key key;
        SDL_Surface* result;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    void Release(std::list<Entry>::iterator entry);

    std::size_t maxResults;
    std::size_t maxBytes;
    std::size_t bytes = 0;
    // The most recently used first.
    std::list<Entry> entries;
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index;
};

#endif
