#pragma once
// A table of rows that never grows past a fixed number of rows. Each row is
// one record, so the columns of a table always have the same length.

#include <utility>
#include <vector>

namespace vellumo::shell {

// A row table that never grows past Max rows: adding to a full table is
// refused (the caller tells the author), so no row exists without storage.
template <typename T, int Max> class LimitedTable {
public:
    static constexpr int kMax = Max;

    int size() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    bool isFull() const { return size() >= Max; }

    T& operator[](int index) { return m_rows[static_cast<std::size_t>(index)]; }
    const T& operator[](int index) const { return m_rows[static_cast<std::size_t>(index)]; }

    // False (and nothing added) when the table is full.
    bool append(T row) {
        if (isFull()) return false;
        m_rows.push_back(std::move(row));
        return true;
    }
    // False when full or when index is not in 0..size().
    bool insert(int index, T row) {
        if (isFull() || index < 0 || index > size()) return false;
        m_rows.insert(m_rows.begin() + index, std::move(row));
        return true;
    }
    void removeAt(int index) {
        if (index >= 0 && index < size()) m_rows.erase(m_rows.begin() + index);
    }
    // Moves one row to another place, the others keeping their order.
    void move(int from, int to) {
        if (from < 0 || from >= size() || to < 0 || to >= size() || from == to) return;
        T row = std::move(m_rows[static_cast<std::size_t>(from)]);
        m_rows.erase(m_rows.begin() + from);
        m_rows.insert(m_rows.begin() + to, std::move(row));
    }
    void clear() { m_rows.clear(); }

    auto begin() { return m_rows.begin(); }
    auto end() { return m_rows.end(); }
    auto begin() const { return m_rows.begin(); }
    auto end() const { return m_rows.end(); }
    const std::vector<T>& rows() const { return m_rows; }

    bool operator==(const LimitedTable&) const = default;

private:
    std::vector<T> m_rows;
};

} // namespace vellumo::shell
