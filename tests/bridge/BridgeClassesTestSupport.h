#pragma once
// Small host classes the bridge tests reach from Lua (registered in BridgeClassesTestSupport.cpp).
#include <map>
#include <memory>
#include <string>

#include "core/Error.h"
#include "core/Object.h"
#include "core/Value.h"

namespace bt {

// A plain (shared-owned) object with fields, a property, overloads and a failing method.
class Point : public hearth::core::Object {
public:
    Point() { ++alive; }
    Point(double x, double y) : x(x), y(y) { ++alive; }
    ~Point() override { --alive; }
    static int alive;

    double x = 0, y = 0;
    std::string label = "point";

    double Add(double a, double b) { return x * a + y * b; }
    double length() const;
    std::string Put(int) { return "int"; }
    std::string Put(const std::string&) { return "string"; }
    std::string Put(int, int) { return "two"; }
    std::string Put(bool) { return "bool"; }
    void Fail() { throw hearth::core::Error("point failed on purpose"); }
    std::shared_ptr<Point> Twin() { return std::make_shared<Point>(x, y); }
    void Move(double dx, double dy) {
        x += dx;
        y += dy;
    }
};

// An engine-owned object: held weakly by scripts; tests flip alive to destroy it.
class Thing : public hearth::core::Object {
public:
    bool isEngineOwned() const override { return true; }
    bool isAlive() const override { return alive; }
    bool alive = true;
    std::string name = "thing";
    std::string Hello() const { return "hello from " + name; }
};

// A base and a derived class in the module "BT".
class Shape : public hearth::core::Object {
public:
    std::string label = "shape";
    std::string Describe() const { return "shape " + label; }
};

class Circle : public Shape {
public:
    explicit Circle(double r = 1) : radius(r) {}
    double radius;
    double area() const { return 3 * radius * radius; }
    static std::shared_ptr<Circle> Unit() { return std::make_shared<Circle>(1); }
};

// A map with an indexer (get_Item / set_Item), keyed by the text of any key, and one member of its own.
class Bag : public hearth::core::Object {
public:
    std::map<std::string, hearth::core::Value> items;
    int Size() const { return static_cast<int>(items.size()); }
    hearth::core::Value Get(const hearth::core::Value& key) const {
        auto it = items.find(key.isText() ? key.asText() : std::to_string(static_cast<long long>(key.asNumber())));
        return it == items.end() ? hearth::core::Value() : it->second;
    }
    void Set(const hearth::core::Value& key, const hearth::core::Value& value) {
        items[key.isText() ? key.asText() : std::to_string(static_cast<long long>(key.asNumber()))] = value;
    }
};

// A static class with fields, properties and constants, and an enum.
struct Tools {
    static bool hasLog;
    static int calls;
    static int Sum(int a, int b) { return a + b; }
    static std::string Echo(const std::string& s) { return s; }
    static hearth::core::Bytes Raw(const hearth::core::Bytes& b) { return b; }
    static hearth::core::Value Same(const hearth::core::Value& v) { return v; }
    static int Count() { return ++calls; }
    static void Throw(const std::string& message) { throw hearth::core::Error(message); }
    static int Positive(int n) {
        if (n < 0) throw hearth::core::Error("negative: " + std::to_string(n));
        return n;
    }
};

struct Mode {};

} // namespace bt
