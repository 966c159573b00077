#pragma once

#include <mutex>

// The middleware configuration of the fiscal library; its settings and lists come with the middleware
// layer itself.
class TMiddleware {
public:
    virtual ~TMiddleware() = default;
};

// The process-wide middleware object, made on the first call; it raises nothing of its own.
TMiddleware& GetMiddleware();

// Serialise the document-printing and the PDF-printing tasks.
std::mutex& TravaImpressaoDocumentos();
std::mutex& TravaImpressaoPDF();
