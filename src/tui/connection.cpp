// The link between the model and the server: sending, the notice line that
// reports failures, and the background commands that dial, read and tick.
#include <utility>

#include "tui/look.h"
#include "tui/model.h"
#include "tui/safe_text.h"

namespace tui {

void Model::send(uint64_t seqNo, int64_t handNo, const protocol::Message& message) {
  if (!conn) {
    setNotice("Nicht verbunden", true);
    return;
  }
  if (base::Status st = conn->Send(seqNo, handNo, message); !st) {
    setNotice("Senden fehlgeschlagen: " + st.error().text(), true);
  }
}

void Model::setNotice(std::string text, bool strong) {
  notice = std::move(text);
  noticeStrong = strong;
  noticeUntil = now() + kNoticeTime;
}

std::string Model::noticeLine() const {
  if (notice.empty() || now() > noticeUntil) return "";
  // A notice may carry the server's text (an error's message).
  return (noticeStrong ? alertStyle : faintStyle).Render(safeText(notice));
}

std::pair<Model, Cmd> Model::onConnected(base::Result<std::shared_ptr<client::Link>> dialed) const {
  Model m = *this;
  m.connecting = false;
  if (!dialed || !dialed.value()) {
    m.setNotice("Verbindung fehlgeschlagen: " + (dialed ? std::string() : dialed.error().text()),
                true);
    return {m, {}};
  }
  std::shared_ptr<client::Link> newConn = std::move(dialed).value();
  if (m.conn) {
    // One connection at a time: a second dial that stands while the first one
    // is in use is dropped at once; its reader is never waited on.
    newConn->Close();
    return {m, {}};
  }
  m.conn = std::move(newConn);
  if (m.pendingAuth) {
    const protocol::Message auth = std::move(*m.pendingAuth);
    m.pendingAuth.reset();
    m.send(auth);
  }
  return {m, readNext(m.conn)};
}

Cmd Model::connect() const {
  return Cmd::Run([dialer = dial]() -> Msg {
    if (!dialer) {
      return connectedMsg{base::Error(base::ErrorCode::kInvalidArgument, "no dial function")};
    }
    return connectedMsg{dialer()};
  });
}

Cmd readNext(std::shared_ptr<client::Link> conn) {
  return Cmd::Run([conn = std::move(conn)]() -> Msg {
    if (std::optional<client::Incoming> in = conn->Take()) {
      return incomingMsg{std::move(*in)};
    }
    base::Status end;
    if (std::optional<base::Error> err = conn->Err()) end = std::move(*err);
    return disconnectedMsg{conn, std::move(end)};
  });
}

Cmd tick() {
  return Cmd::After(std::chrono::duration_cast<std::chrono::milliseconds>(kTickTime),
                    [](Time at) -> Msg { return tickMsg{at}; });
}

}  // namespace tui
