#pragma once

// The line settings of a serial device.
enum class TACBrSerialParity { pNone, pOdd, pEven, pMark, pSpace };
enum class TACBrSerialStop { s1, s1eMeio, s2 };
enum class TACBrHandShake { hsNenhum, hsXON_XOFF, hsRTS_CTS, hsDTR_DSR };
