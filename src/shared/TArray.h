#pragma once
#include <array>
#include <stdexcept>

// A fixed table indexed Lo..Hi, as the station's tables are numbered
// (radios 1 to 4, antennas 1 to 8, pages 0 to 14). An index outside the
// bounds throws instead of touching memory; callers that may meet such a
// number (from a device or the settings file) test InRange first.
template <typename T, int Lo, int Hi> struct TArray {
    static_assert(Hi >= Lo);
    static constexpr int Low = Lo;
    static constexpr int High = Hi;
    std::array<T, Hi - Lo + 1> Items{};

    static constexpr bool InRange(long long i) { return i >= Lo && i <= Hi; }
    T &operator[](long long i)
    {
        if (!InRange(i))
            throw std::out_of_range("table index out of range");
        return Items[std::size_t(i - Lo)];
    }
    const T &operator[](long long i) const
    {
        if (!InRange(i))
            throw std::out_of_range("table index out of range");
        return Items[std::size_t(i - Lo)];
    }
    void Fill(const T &v) { Items.fill(v); }
    auto begin() { return Items.begin(); }
    auto end() { return Items.end(); }
    auto begin() const { return Items.begin(); }
    auto end() const { return Items.end(); }
};
