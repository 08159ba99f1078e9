/*
 * Holds a static registration that publishes the three connection status codes to the type
 * registry as constants of "Protocal".
 */
#include "net/websocket/Protocal.h"

#include "core/ClassBuilder.h"

namespace hearth::net {

namespace {
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Protocal>(r, "Protocal")
        .constant("Connected", Protocal::Connected)
        .constant("Exception", Protocal::Exception)
        .constant("Disconnect", Protocal::Disconnect);
});
} // namespace

} // namespace hearth::net
