#pragma once
// The refusals a screen tells in its own alert: every error status of the
// server's that is not the whole client's concern (maintenance 450, an
// upgrade 426, a lost authorisation 401 keep the request layer's screen), and
// a connection that drops without an answer.
#include <vector>

#include "SocialTestServer.h"

struct RefusalCase {
    const char* what;
    SocialTestServer::Fault fault;
};

inline std::vector<RefusalCase> ordinaryRefusals() {
    std::vector<RefusalCase> out;
    for (const auto& [what, status] : std::vector<std::pair<const char*, int>>{{"400", 400},
                                                                              {"403", 403},
                                                                              {"404", 404},
                                                                              {"406", 406},
                                                                              {"409", 409},
                                                                              {"422", 422},
                                                                              {"500", 500},
                                                                              {"503", 503}}) {
        RefusalCase c{what, {}};
        c.fault.status = status;
        out.push_back(c);
    }
    RefusalCase dropped{"a dropped connection", {}};
    dropped.fault.dropConnection = true;
    out.push_back(dropped);
    return out;
}

// One of each way the request layer meets a refusal: a status it lets by
// (403), one it would tell itself (500), and a connection dropped; for
// screens that must be opened afresh for each.
inline std::vector<RefusalCase> representativeRefusals() {
    std::vector<RefusalCase> out;
    for (const RefusalCase& c : ordinaryRefusals())
        if (c.fault.dropConnection || c.fault.status == 403 || c.fault.status == 500) out.push_back(c);
    return out;
}
