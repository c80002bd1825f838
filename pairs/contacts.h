#ifndef CONTACTS_H
#define CONTACTS_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "pairs/pair.h"
#include "pairs/threadpool.h"

// The pairs of bodies that may touch during one pair pass, whatever its merges do to their
// masses; no other pair touches. Positions stay fixed through the pass, and a body's mass grows
// only by what it absorbs, so a body can weigh no more than all the bodies it is linked to by
// pairs that may touch: the pairs are looked for again with the contact distances of those masses
// until no link is added. A pair is listed when its bodies stand no farther apart than that, with
// room for every rounding of the law's own test (pairs/pair.h), which then decides.
class CONTACTS {
public:
    // Finds the pairs among the first `count` bodies, the first look from each body shared out
    // among the threads in tasks of `grain` bodies. False, with none found, when more than `limit`
    // pairs would have to be listed, too many bodies stand where a grid has no cells, or merges
    // could follow from each other in too long a chain.
    bool Find(const PAIRARRAYS& bodies, int count, std::size_t limit, THREADPOOL& threads,
              int grain);

    // The bodies that may touch this one, in increasing order.
    const int* PartnersBegin(int body) const;
    const int* PartnersEnd(int body) const;

private:
    // How a body is looked at: not at all, in its cell of the grid, from its own wider square of
    // cells, or with every other body.
    enum Kind : std::uint8_t { Inert, Small, Large, Loose };

    bool Start(const PAIRARRAYS& bodies);
    void Place(const PAIRARRAYS& bodies);
    bool SearchFirst(const PAIRARRAYS& bodies, THREADPOOL& threads, int grain);
    void Neighbours(const PAIRARRAYS& bodies, int from, int to);
    bool Search(const PAIRARRAYS& bodies);
    void Seek(const PAIRARRAYS& bodies, int body);
    template <typename Found>
    void SeekInCells(const PAIRARRAYS& bodies, int body, Found found) const;
    void SeekAmong(const PAIRARRAYS& bodies, int body, const std::vector<int>& others);
    bool MayTouch(const PAIRARRAYS& bodies, int a, int b) const;
    void Link(int a, int b);
    bool Grow();
    int Component(int body);
    int BucketOf(std::int64_t x, std::int64_t y) const;
    void ListPartners();

    int count = 0;
    std::size_t limit = 0;
    // How far from its point a body may touch another body of no greater reach, in world units,
    // at the most its mass can weigh in the pass; NaN for a body that touches nothing.
    std::vector<double> reach;
    std::vector<Kind> kind;
    // The bodies that reach farther than half a cell, and those beyond the grid.
    std::vector<int> large;
    std::vector<int> loose;
    // The grid: square cells of `cell` world units, the small bodies in the buckets of their
    // cells' hashes.
    double cell = 0, perCell = 0;
    int buckets = 0;
    std::vector<std::int64_t> cellX, cellY;
    std::vector<int> bucketStart, inBuckets;
    // The bodies linked by pairs that may touch: a forest of components, with each one's mass and
    // size at its root.
    std::vector<int> parent;
    std::vector<int> size;
    std::vector<double> mass;
    // The bodies to look from in the next search. In the first, each small body keeps a few of
    // its later neighbours that may touch it, and a count beyond them where it has more.
    std::vector<int> seekers;
    std::vector<int> neighbours;
    std::vector<std::uint8_t> neighbourCount;
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> partnerStart, partners;
};

#endif
