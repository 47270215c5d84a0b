#pragma once

#include <cstddef>

namespace skyfold::test
{

// Counts global operator new calls on the arming thread while a scope is armed. The counting
// allocator replaces the global operator new of every test binary that links the test support
// library.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t count() const;
};

} // namespace skyfold::test
