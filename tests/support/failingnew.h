#ifndef FAILINGNEW_H
#define FAILINGNEW_H

// The global operator new, able to fail on request. Linked into a test program, it takes the
// place of the standard one there, and so do its array and nothrow forms, which fail with it.
namespace failingnew {

// The allocation after the next `count` ones fails with std::bad_alloc, and only that one.
void FailAfter(long count);
// No failure pending.
void Off();
// Whether the failure asked for last has happened.
bool Failed();

}  // namespace failingnew

#endif
