#pragma once
// A list of engine objects scripts build and hand around (zero-based, as host lists are). It holds objects
// the way any value does; one that was destroyed reads back as nil and is still counted until removed.
#include <vector>

#include "core/Value.h"

namespace hearth::engine {

class ObjectList : public core::Object {
public:
    int count() const { return static_cast<int>(items_.size()); }
    // Throws core::Error naming the index when it is outside 0..count-1 (0..count for Insert).
    core::Value get(int index) const;
    void set(int index, const core::Value& object);
    void Add(const core::Value& object);
    void Insert(int index, const core::Value& object);
    void RemoveAt(int index);
    // The first that is the same object; false when none is.
    bool Remove(const core::Value& object);
    int IndexOf(const core::Value& object) const;
    bool Contains(const core::Value& object) const { return IndexOf(object) >= 0; }
    void Clear() { items_.clear(); }

private:
    static core::Value checked(const core::Value& object, const char* operation);
    void checkIndex(int index, int limit, const char* operation) const;
    std::vector<core::Value> items_;
};

} // namespace hearth::engine
