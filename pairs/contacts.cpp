#include "pairs/contacts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Room in every reach for the roundings of the law's test: its distance in metres, a float, can
// fall short of the exact distance by a few parts in 2^24, or, where the distance in world units
// is below the normal floats, by the smallest float.
constexpr double Margin = 1 + 0x1p-16;
constexpr double Floor = 0x1p-120;
// A grid's cells are counted no farther from the origin than this, where a point's cell is known
// to far less than a cell's margin.
constexpr double GridLimit = 0x1p30;
// Cells are as wide as the contact distance of two of the bodies, or of two bodies of this many
// times the mean reach where a few reach farther: those few look at wider squares of cells.
constexpr double LargeReach = 8;
// Beyond the grid every body is looked at with every other: where more than this many stand
// there (points at infinity, masses beyond the floats), the search costs more than it saves.
constexpr int LooseLimit = 64;
// The neighbours that a small body keeps from the first look; one with more looks again.
constexpr int KeptNeighbours = 4;
// Searches after the first, each from the bodies whose reach has grown: more are left to the
// pass's own turns, as a chain of merges that long is.
constexpr int Regrowths = 32;

// How far a body with a mass of this fourth root may be from the point of a body of no reach, at
// the most, to touch it.
double ReachOf(double root)
{
    return root * (ContactFactor * Margin) + Floor;
}

// The most that a body of these bodies, `size` of them of this mass in all, can weigh after
// absorbing any of the others: each float addition can add 2^-24 of its sum.
double MassBound(double mass, int size)
{
    if (size > (1 << 23)) return INFINITY;
    const double bound = mass * (1 + size * 0x1p-23);
    return bound > FLT_MAX ? INFINITY : bound;
}

// The whole number at or below a value of the grid: floor without a call into libm, for values
// within the grid's limit and as many cells beyond it as there are bodies.
std::int64_t Below(double value)
{
    const auto whole = static_cast<std::int64_t>(value);
    return whole - (value < static_cast<double>(whole));
}

}  // namespace

bool CONTACTS::Find(const PAIRARRAYS& bodies, int bodyCount, std::size_t most, THREADPOOL& threads,
                    int grain)
{
    count = bodyCount;
    limit = most;
    pairs.clear();
    if (!Start(bodies) || !SearchFirst(bodies, threads, grain)) {
        pairs.clear();
        return false;
    }
    for (int search = 0; Grow(); ++search)
        if (search == Regrowths || !Search(bodies)) {
            pairs.clear();
            return false;
        }
    ListPartners();
    return true;
}

const int* CONTACTS::PartnersBegin(int body) const
{
    return partners.data() + partnerStart[body];
}

const int* CONTACTS::PartnersEnd(int body) const
{
    return partners.data() + partnerStart[body + 1];
}

// The reaches of the bodies' own masses, and the grid: false when too many bodies lie beyond it.
bool CONTACTS::Start(const PAIRARRAYS& bodies)
{
    reach.resize(count);
    double sum = 0, most = 0;
    int counted = 0;
    for (int i = 0; i < count; ++i) {
        // A body on no point, or of a negative mass or none (a NaN root), touches nothing: the
        // law's test fails on a NaN.
        if (std::isnan(bodies.x[i]) || std::isnan(bodies.y[i]) || std::isnan(bodies.root[i])) {
            reach[i] = NAN;
            continue;
        }
        reach[i] = ReachOf(bodies.root[i]);
        if (std::isfinite(reach[i])) {
            sum += reach[i];
            most = std::max(most, reach[i]);
            ++counted;
        }
    }
    // Without a body of a finite reach on a point there is no grid: every body is loose.
    cell = 2 * std::min(most, counted > 0 ? LargeReach * sum / counted : 0.0);
    perCell = cell > 0 ? 1 / cell : 0;
    parent.resize(count);
    size.assign(count, 1);
    mass.resize(count);
    for (int i = 0; i < count; ++i) {
        parent[i] = i;
        mass[i] = bodies.mass[i];
    }
    Place(bodies);
    return static_cast<int>(loose.size()) <= LooseLimit;
}

// Every body that reaches no farther than half a cell goes into the bucket of its cell. The
// others are large, or loose where the grid has no cell for them.
void CONTACTS::Place(const PAIRARRAYS& bodies)
{
    kind.assign(count, Inert);
    large.clear();
    loose.clear();
    cellX.resize(count);
    cellY.resize(count);
    int placed = 0;
    for (int i = 0; i < count; ++i) {
        if (std::isnan(reach[i])) continue;
        const double x = bodies.x[i] * perCell, y = bodies.y[i] * perCell;
        if (!(cell > 0 && std::isfinite(reach[i]) && std::fabs(x) < GridLimit &&
              std::fabs(y) < GridLimit)) {
            kind[i] = Loose;
            loose.push_back(i);
            continue;
        }
        cellX[i] = Below(x);
        cellY[i] = Below(y);
        kind[i] = reach[i] > cell / 2 ? Large : Small;
        if (kind[i] == Large)
            large.push_back(i);
        else
            ++placed;
    }
    buckets = 1;
    while (buckets < 2 * placed) buckets *= 2;
    // Each bucket's count, summed up to its end, then counted down to its start as it fills.
    bucketStart.assign(buckets + 1, 0);
    for (int i = 0; i < count; ++i)
        if (kind[i] == Small) ++bucketStart[BucketOf(cellX[i], cellY[i])];
    for (int b = 1; b <= buckets; ++b) bucketStart[b] += bucketStart[b - 1];
    inBuckets.resize(placed);
    for (int i = count - 1; i >= 0; --i)
        if (kind[i] == Small) inBuckets[--bucketStart[BucketOf(cellX[i], cellY[i])]] = i;
}

int CONTACTS::BucketOf(std::int64_t x, std::int64_t y) const
{
    const std::uint64_t hash = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15u ^
                               static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Fu;
    return static_cast<int>((hash >> 32) & static_cast<std::uint64_t>(buckets - 1));
}

// Each small body looks at its later neighbours in the grid, side by side with the others; the
// large and the loose look at every body that may reach them, the small ones included.
bool CONTACTS::SearchFirst(const PAIRARRAYS& bodies, THREADPOOL& threads, int grain)
{
    neighbours.resize(static_cast<std::size_t>(count) * KeptNeighbours);
    neighbourCount.resize(count);
    threads.Run(count, grain, [&](int from, int to) { Neighbours(bodies, from, to); });
    seekers.clear();
    for (int body = 0; body < count; ++body) {
        if (kind[body] != Small) {
            if (kind[body] != Inert) seekers.push_back(body);
            continue;
        }
        const int kept = neighbourCount[body];
        if (kept > KeptNeighbours) {
            SeekInCells(bodies, body, [&](int other) {
                if (other > body) Link(body, other);
            });
        } else {
            for (int k = 0; k < kept; ++k) Link(body, neighbours[body * KeptNeighbours + k]);
        }
        if (pairs.size() > limit) return false;
    }
    return Search(bodies);
}

void CONTACTS::Neighbours(const PAIRARRAYS& bodies, int from, int to)
{
    for (int body = from; body < to; ++body) {
        if (kind[body] != Small) continue;
        int kept = 0;
        int* slots = neighbours.data() + static_cast<std::size_t>(body) * KeptNeighbours;
        SeekInCells(bodies, body, [&](int other) {
            if (other <= body) return;
            if (kept < KeptNeighbours) slots[kept] = other;
            kept += kept <= KeptNeighbours;
        });
        neighbourCount[body] = static_cast<std::uint8_t>(kept);
    }
}

// Looks from every seeker; false once more pairs are listed than the limit.
bool CONTACTS::Search(const PAIRARRAYS& bodies)
{
    for (const int body : seekers) {
        Seek(bodies, body);
        if (pairs.size() > limit) return false;
    }
    return true;
}

// A body that is not small, or has grown since the first look, looks at the small bodies in its
// reach and at every large and loose one; a loose body, at every body.
void CONTACTS::Seek(const PAIRARRAYS& bodies, int body)
{
    if (kind[body] == Loose) {
        for (int other = 0; other < count; ++other)
            if (other != body && kind[other] != Inert && MayTouch(bodies, body, other))
                Link(body, other);
        return;
    }
    SeekInCells(bodies, body, [&](int other) { Link(body, other); });
    SeekAmong(bodies, body, large);
    SeekAmong(bodies, body, loose);
}

// The small bodies that may touch this one: those within its reach and half a cell, the most a
// small body reaches, and then within both reaches.
template <typename Found>
void CONTACTS::SeekInCells(const PAIRARRAYS& bodies, int body, Found found) const
{
    // In cells; the products by the cell's inverse round far within the margin.
    const double radius = (reach[body] + cell / 2) * Margin * perCell;
    const double x = bodies.x[body] * perCell, y = bodies.y[body] * perCell;
    // A square of more cells than there are small bodies is looked at body by body.
    if (radius > 2 && (2 * radius + 1) * (2 * radius + 1) > static_cast<double>(inBuckets.size())) {
        for (const int other : inBuckets)
            if (other != body && MayTouch(bodies, body, other)) found(other);
        return;
    }
    const std::int64_t lowX = Below(x - radius), highX = Below(x + radius);
    const std::int64_t lowY = Below(y - radius), highY = Below(y + radius);
    for (std::int64_t cx = lowX; cx <= highX; ++cx)
        for (std::int64_t cy = lowY; cy <= highY; ++cy) {
            const int bucket = BucketOf(cx, cy);
            for (int k = bucketStart[bucket]; k < bucketStart[bucket + 1]; ++k) {
                const int other = inBuckets[k];
                if (other != body && cellX[other] == cx && cellY[other] == cy &&
                    MayTouch(bodies, body, other))
                    found(other);
            }
        }
}

void CONTACTS::SeekAmong(const PAIRARRAYS& bodies, int body, const std::vector<int>& others)
{
    for (const int other : others)
        if (other != body && MayTouch(bodies, body, other)) Link(body, other);
}

// Whether the two stand no farther apart than they reach together. Distances in double, from
// the floats, are exact to far within the margin.
bool CONTACTS::MayTouch(const PAIRARRAYS& bodies, int a, int b) const
{
    const double dx = double(bodies.x[a]) - double(bodies.x[b]);
    const double dy = double(bodies.y[a]) - double(bodies.y[b]);
    const double reaches = reach[a] + reach[b];
    return !(dx * dx + dy * dy > reaches * reaches);
}

// Lists the pair and links the two bodies' components.
void CONTACTS::Link(int a, int b)
{
    pairs.emplace_back(a, b);
    int ra = Component(a), rb = Component(b);
    if (ra == rb) return;
    if (size[ra] < size[rb]) std::swap(ra, rb);
    parent[rb] = ra;
    size[ra] += size[rb];
    mass[ra] += mass[rb];
}

int CONTACTS::Component(int body)
{
    while (parent[body] != body) {
        parent[body] = parent[parent[body]];
        body = parent[body];
    }
    return body;
}

// The reaches of the masses that the linked bodies can come to; the bodies whose reach grew look
// again. False when none grew.
bool CONTACTS::Grow()
{
    seekers.clear();
    for (int i = 0; i < count; ++i) {
        if (kind[i] == Inert) continue;
        const int root = Component(i);
        if (size[root] == 1) continue;
        const double grown = ReachOf(std::sqrt(std::sqrt(MassBound(mass[root], size[root]))));
        if (!(grown > reach[i])) continue;
        reach[i] = grown;
        seekers.push_back(i);
        if (kind[i] == Small && grown > cell / 2) large.push_back(i);
    }
    return !seekers.empty();
}

// Each pair once in the lists of both its bodies, in increasing order.
void CONTACTS::ListPartners()
{
    partnerStart.assign(count + 1, 0);
    for (const auto& [a, b] : pairs) {
        ++partnerStart[a + 1];
        ++partnerStart[b + 1];
    }
    for (int i = 0; i < count; ++i) partnerStart[i + 1] += partnerStart[i];
    partners.resize(partnerStart[count]);
    for (const auto& [a, b] : pairs) {
        partners[partnerStart[a]++] = b;
        partners[partnerStart[b]++] = a;
    }
    // Each start has moved to the next one's; the lists are then sorted and made unique in place,
    // the shorter lists closed up towards the start.
    int written = 0;
    for (int i = 0, start = 0; i < count; ++i) {
        const int end = partnerStart[i];
        std::sort(partners.begin() + start, partners.begin() + end);
        const auto last = std::unique(partners.begin() + start, partners.begin() + end);
        partnerStart[i] = written;
        written =
            static_cast<int>(std::copy(partners.begin() + start, last, partners.begin() + written) -
                             partners.begin());
        start = end;
    }
    partnerStart[count] = written;
}
