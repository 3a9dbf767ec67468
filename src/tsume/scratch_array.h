// Fixed scratch lists of the mate searches' nodes, left unset when made.
#pragma once

namespace quendo {

// N elements of T (a plain aggregate such as move2 or movlist_entry) that are not set on
// construction: a node writes each element before it reads it, below a count of its own.
// The element types set their members to zero by default, and zeroing a node's few
// kilobytes of lists at every node of a mate search cost more than filling them.
template <typename T, int N>
union scratch_array {
    scratch_array() {}
    T item[N];

    T& operator[](int i) { return item[i]; }
    const T& operator[](int i) const { return item[i]; }
    T* data() { return item; }
};

}  // namespace quendo
