#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"

#include <string>

// One stored import-declaration (DI) file of KV_LOI; its key is Codfil + Sequen.
class TArquivoDI : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Codfil;
    std::string Sequen;
    TDateTime Datinc;
    std::string XmlDoc;
    // The digest and ARQXML as stored.
    std::string Md5Xml;
    std::string ArqXml;
};

class TArquivoDIHelper {
public:
    static std::string GetChave(const std::string& pCodfil, const std::string& pSequen) { return pCodfil + pSequen; }
};
