// The device start: sound device, window checks, the device and swap chain and everything the
// renderer draws with, the final draw surface as reference 1, the physics world and, last, the
// running flag. Engine_Initiate calls it.
#pragma once
#include "platform/os/Window.h"

class EngineCore;

// True when the engine runs afterwards; every failure queues its message. Defined by the
// renderer (engine/render/DeviceStart.cpp): an engine linked without it does not link.
bool InitDevice(EngineCore& engine, HWND window);
// The checks that come before the device (running, sound, window); true when they pass.
bool InitDevice_Checks(EngineCore& engine, HWND window);
