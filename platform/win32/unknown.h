// The reference-counting base of every interface the layer hands out (the COM IUnknown shape):
// AddRef and Release; the last Release deletes the object.
#pragma once

#include <cstdint>

namespace win32 {

using ULONG = std::uint32_t;
using HRESULT = std::int32_t;

// The result helpers of COM: negative results are failures.
inline bool FAILED(HRESULT result) { return result < 0; }
inline bool SUCCEEDED(HRESULT result) { return result >= 0; }

class IUnknown {
public:
    // Adds a reference; returns the new count.
    virtual ULONG AddRef() = 0;
    // Drops a reference; the object is deleted when the count reaches 0.
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// Implements the count for an interface type.
template <class Interface>
class RefCounted : public Interface {
public:
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        ULONG left = --references;
        if (left == 0) delete this;
        return left;
    }

private:
    ULONG references = 1;
};

}  // namespace win32
