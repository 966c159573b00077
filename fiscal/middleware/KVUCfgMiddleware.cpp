#include "fiscal/middleware/KVUCfgMiddleware.h"

TCfgBancodeDados::TCfgBancodeDados() = default;
