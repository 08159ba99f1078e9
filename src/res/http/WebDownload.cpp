/*
 * Registers the script type WebDownload, whose constructor checks its arguments, builds a GET or
 * POST request and sends it before the script receives the object.
 */
#include "res/http/WebDownload.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::res {

// Send() calls shared_from_this(), which needs a shared_ptr that already owns the object, so the
// constructor cannot do this itself.
std::shared_ptr<WebDownload> WebDownload::start(std::shared_ptr<WebDownload> d) {
    d->Send();
    return d;
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<WebDownload>(r, "WebDownload", "Engine")
        .base<WebRequest>()
        .rawConstructor(+[](const core::Value* args, std::size_t n) -> core::Value {
            // A nil body counts as none and gives a GET.
            if (n < 1 || n > 2 || !args[0].isText() || (n == 2 && !args[1].isText() && !args[1].isNil()))
                throw core::Error("WebDownload.New: takes a URL and an optional POST body");
            if (n == 2 && args[1].isText())
                return WebDownload::start(std::make_shared<WebDownload>(args[0].asText(), args[1].asText()));
            return WebDownload::start(std::make_shared<WebDownload>(args[0].asText()));
        })
        .property("isDone", &WebDownload::isDone)
        .method("Dispose", &WebDownload::Abort);
});

} // namespace hearth::res
