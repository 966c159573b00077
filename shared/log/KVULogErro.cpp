/*
 * Appends entries to the program's error log, opening and closing the file on each call and
 * letting failures reach the caller.
 */
#include "shared/log/KVULogErro.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TDateTime.h"

#include <fstream>

std::string ArquivoLogErro() {
    return TempDirectory() + ChangeFileExt(ExecutableName(), ".LOG");
}

void GravaLogErro(const std::string& pMensagem, const std::string& pCaption, const std::string& pLocal) {
    const std::string arquivo = ArquivoLogErro();
    std::ofstream out(arquivo, std::ios::binary | std::ios::app);
    if (!out)
        throw EInOutError("Não foi possível abrir o arquivo " + arquivo);
    out << Utf8ToWin1252("\r\n" + DateTimeToStr(Now()) + "-" + pCaption + "-" + pLocal + "\r\n" + pMensagem + "\r\n");
    // Flushing pushes the buffered bytes out now, so a failed write, such as on a full disk, shows
    // in the state tested next.
    out.flush();
    if (!out)
        throw EInOutError("Não foi possível gravar o arquivo " + arquivo);
}
