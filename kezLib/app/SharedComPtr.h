// The shared holder of platform interfaces: copies share one count, and the interface's
// Release is called once, when the last holder lets go.
#pragma once

#include <memory>

namespace kez {

template <class Interface>
class SharedComPtr {
public:
    SharedComPtr() = default;
    // Takes over the one reference the platform handed out with `pointer`.
    explicit SharedComPtr(Interface* pointer)
        : holder(pointer, [](Interface* held) {
              if (held != nullptr) held->Release();
          }) {}

    Interface* get() const { return holder.get(); }
    Interface* operator->() const { return holder.get(); }
    Interface& operator*() const { return *holder; }
    explicit operator bool() const { return holder != nullptr; }
    // Lets go of this holder's share.
    void reset() { holder.reset(); }

private:
    std::shared_ptr<Interface> holder;
};

}  // namespace kez
