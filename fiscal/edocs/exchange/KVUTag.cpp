/*
 * Builds one dictionary entry, whose path also names the base object.
 */
#include "fiscal/edocs/exchange/KVUTag.h"

TTag::TTag(const std::string& pPath, const std::string& pConteudo)
    : TKorvelObject(pPath), FPath(pPath), FConteudo(pConteudo) {}
