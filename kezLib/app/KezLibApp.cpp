// The base class's default operations do nothing (and every frame is drawn).
#include "app/KezLibApp.h"

namespace kez {

KezLibApp::~KezLibApp() = default;
void KezLibApp::Init(std::int32_t, char**) {}
void KezLibApp::Notify(std::int32_t, std::int32_t) {}
void KezLibApp::FrameMove(float) {}
void KezLibApp::Render() {}
bool KezLibApp::FrameChanged() { return true; }
void KezLibApp::DeInit() {}

}  // namespace kez
