#pragma once

#include <functional>

// Runs graphic work of the layer (measuring, PDF, pictures, printing) where Qt can draw, waits for it and
// rethrows what it raised. In a Qt program the work runs on the application's thread. A host without a
// QGuiApplication (the fiscal library's callers) gets one thread of the layer that creates one on the
// offscreen platform at first use and runs the jobs handed to it one at a time. Work handed over from that
// thread, or from the application's own thread, runs at once.
void RunGraphicJob(const std::function<void()>& job);
