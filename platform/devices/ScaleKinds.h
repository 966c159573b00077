#pragma once

// The scale's protocol; balNenhum is none chosen, balGenerica a scale that answers on a serial line.
enum class TACBrBALModelo { balNenhum, balGenerica };
