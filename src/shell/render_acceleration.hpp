#pragma once
// Whether the page's drawing may use the graphics hardware. Without a GPU device (a virtual
// machine, a headless X server) OpenGL is emulated on the processor, which draws the page and
// its canvases far slower than WebKit's own processor path, and loading the emulator alone
// takes hundreds of milliseconds of the start.

namespace tovrin::shell {

// True when the system shows a GPU device (a DRM node, or the NVIDIA driver's own device).
bool gpu_device_present();

}  // namespace tovrin::shell
