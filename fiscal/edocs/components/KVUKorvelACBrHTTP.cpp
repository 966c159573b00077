/*
 * Routes the GET shortcut through the client's generic HTTPMethod call.
 */
#include "fiscal/edocs/components/KVUKorvelACBrHTTP.h"

void TKorvelACBrHTTP::HTTPGet(const std::string& AURL) {
    HTTPMethod("GET", AURL);
}
