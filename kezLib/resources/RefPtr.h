// Reference counting of resources: the count every resource carries and RefPtr, the counted
// reference all users hold. The last release destroys the resource through its virtual
// destructor. Counts are plain integers: resources belong to the frame's thread.
#pragma once

#include <cstdint>
#include <utility>

namespace kez {

class RefCountable {
public:
    std::int32_t RefCount() const { return refCount; }

private:
    template <class T>
    friend class RefPtr;
    std::int32_t refCount = 0;
};

// A counted reference to a kez::Resource or a class derived from it.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : held(object) { Acquire(); }
    RefPtr(const RefPtr& other) : held(other.held) { Acquire(); }
    RefPtr(RefPtr&& other) noexcept : held(std::exchange(other.held, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : held(other.get()) { Acquire(); }
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& other) {
        if (other.held != held) {
            reset();
            held = other.held;
            Acquire();
        }
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (other.held != held) {
            reset();
            held = std::exchange(other.held, nullptr);
        }
        return *this;
    }

    // Drops this reference; the last one destroys the object.
    void reset() {
        T* released = std::exchange(held, nullptr);
        if (released != nullptr && --released->refCount == 0) delete released;
    }
    T* get() const { return held; }
    T* operator->() const { return held; }
    T& operator*() const { return *held; }
    explicit operator bool() const { return held != nullptr; }

    // The same object as a derived class, or null when it is not one.
    template <class U>
    RefPtr<U> As() const {
        return RefPtr<U>(dynamic_cast<U*>(held));
    }

private:
    void Acquire() {
        if (held != nullptr) held->refCount += 1;
    }
    T* held = nullptr;
};

}  // namespace kez
