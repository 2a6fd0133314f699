// Shows that a call allocates nothing: while a RefusedAllocations lives,
// every operator new on the creating thread is counted and throws
// std::bad_alloc, as it would where memory has run out. Other threads
// allocate as usual. With an allowance, that many allocations are had first:
// a sweep over allowances fails each allocation of a call in turn.
#pragma once

class RefusedAllocations {
public:
    explicit RefusedAllocations(int allowance = 0);
    ~RefusedAllocations();
    RefusedAllocations(const RefusedAllocations&) = delete;
    RefusedAllocations& operator=(const RefusedAllocations&) = delete;

    // The allocations attempted on this thread since construction.
    int Attempts() const;
};
