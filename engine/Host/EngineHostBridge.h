#pragma once
// The editor host of an engine session: what the session's editor asks of its
// front-end goes through this bridge to the session that owns it.

#include <memory>

namespace zorva {

class EngineSession;

class EngineHostBridge {
public:
    // The session served; none until the session installs the bridge. Weak, so
    // the bridge never keeps a closed session alive.
    std::weak_ptr<EngineSession> session;
};

}  // namespace zorva
