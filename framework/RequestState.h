// RequestState: the record of one web request: the request, the server's answer and the reason it failed, all empty
// when made.
#pragma once

#include <memory>
#include <string>

namespace Engine {
class WebRequest;
}

struct RequestState {
    std::shared_ptr<Engine::WebRequest> webRequest;
    std::string webResponse;   // the answer's text
    std::string errorMessage;  // empty while nothing failed
};
