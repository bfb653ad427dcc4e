/*
 * Runs one table: turns lines from connections and the firing of a single timer into changes of
 * accounts, seats and hands, and tells those logged in. A line goes through OnLine and dispatch to
 * a handler, the timer through OnTableTimer; a change at the table ends in afterChange, which
 * settles a finished hand, tidies the seats, broadcasts and sets the next timer. conns_ leads from
 * a connection to an account, players_ from an account to its state, owners_ from a seat to an
 * account. Start comes first, as it sets up the random sources and the bots. Nothing here locks,
 * so calls must not overlap.
 */
#include "server/hub.h"

#include <algorithm>

#include "engine/void_hand.h"
#include "server/chips_text.h"
#include "server/fan_out.h"
#include "server/names.h"
#include "server/seating.h"
#include "server/wire/state_wire.h"
#include "server/wire/table_wire.h"

namespace server {

namespace {

constexpr int64_t kNoAccount = 0;

// Rounds up, so that a wait of 200 ms reads as 1 s and not as 0 s.
std::string secondsText(std::chrono::steady_clock::duration d) {
  const auto s = std::chrono::ceil<std::chrono::seconds>(d).count();
  return std::to_string(s) + " s";
}

}  // namespace

void Host::SendShared(ConnId conn, const SharedLines& lines) {
  const std::string& text = *lines.text;
  for (size_t at = 0; at < text.size();) {
    // Each piece keeps its newline. Without a further newline find gives npos, and the min makes
    // the piece end with the text: "a\nb" goes out as "a\n" and then "b". For an empty text the
    // loop does not run, so size() - 1 cannot wrap.
    const size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
    Send(conn, text.substr(at, end - at));
    at = end;
  }
}

// The parameter is moved from, so the members after it read settings_ instead. Members are set up
// in the order of their declaration, which means settings_ has to be declared ahead of info_,
// table_, owners_ and counts_.
Hub::Hub(Host& host, Store& store, HubSettings settings)
    : host_(host),
      store_(store),
      settings_(std::move(settings)),
      info_(ToTableInfo(settings_.table)),
      table_(engine::NewTable(settings_.table)),
      owners_(static_cast<size_t>(settings_.table.seats), kNoAccount),
      counts_(static_cast<size_t>(settings_.table.seats)),
      ledger_(store, host) {}

base::Status Hub::Start() {
  // Has to come before the bots' accounts are read below: chips still booked at the table go back
  // first, so the balances copied into players_ include them.
  auto returned = store_.ReturnTableChips();
  if (!returned) return returned.error();
  if (*returned > 0) {
    host_.Log(ChipsText(*returned) + " Chips vom Tisch eines früheren Laufs an ihre Konten zurück");
  }
  auto last = ledger_.Start();
  if (!last) return last.error();
  table_ = engine::NewTable(settings_.table, *last);
  if (settings_.seed) {
    deckRng_ = engine::SeededRng(*settings_.seed);
    // The bots get a seed of their own derived from the same setting. A fixed seed makes both
    // sequences repeatable, yet the bots' draws do not run in step with the shuffles.
    botRng_ = engine::SeededRng(*settings_.seed ^ 0x9e3779b97f4a7c15ULL);
  } else {
    deckRng_ = engine::SystemRng();
    botRng_ = engine::SystemRng();
  }
  // Made with the cost that new accounts get, so that checking a password against it takes about
  // as long as against a real hash. onLogin uses it when there is no usable account.
  dummyHash_ = HashPassword("kein-konto-vorhanden", settings_.hashCost);

  constexpr engine::BotStyle kStyles[] = {engine::BotStyle::kTight, engine::BotStyle::kLoose,
                                          engine::BotStyle::kAggressive};
  for (std::string_view name : engine::BotNames()) {
    // Counts the bots taken on, not the names tried: a name that is skipped below does not use up
    // one of the wanted places.
    if (static_cast<int>(bots_.size()) >= settings_.bots) break;
    const std::string key = NameKey(name);
    auto found = store_.FindByKey(key);
    if (!found) return found.error();
    std::optional<AccountRow> row = *found;
    if (row && !row->bot) continue;  // a person has this name
    if (!row) {
      auto made = store_.CreateAccount(name, key, "", true);
      // A person's name that looks like the bot's (from before such names
      // were refused) keeps the bot away, as the same name does.
      if (!made && made.error().code() == base::ErrorCode::kInvalidArgument) continue;
      if (!made) return made.error();
      row = *made;
    }
    Player p;
    p.account = row->id;
    p.name = row->name;
    p.balance = row->balance;
    p.bot = true;
    // The style goes by the number of bots so far: the first three are tight, loose and
    // aggressive, and the fourth is tight again.
    p.botSettings.style = kStyles[bots_.size() % 3];
    p.botSettings.monte_carlo = settings_.botMonteCarlo;
    players_[p.account] = p;
    bots_.push_back(p.account);
  }
  tidySeats();
  // There are no events to tell yet. The call is needed for schedule at its end, without which no
  // timer would be set and no first hand would start by itself.
  afterChange({});
  return {};
}

void Hub::Stop() {
  if (stopped_) return;
  // Set before anything else, so that lines, timers and login results which still arrive are
  // turned away and afterChange does nothing more. A second Stop returns above and does not return
  // the chips again.
  stopped_ = true;
  host_.CancelTableTimer();
  auto returned = store_.ReturnTableChips();
  if (!returned) {
    host_.Log("Fehler beim Zurückgeben der Chips: " + returned.error().text());
  } else if (engine::HandLive(table_)) {
    host_.Log("Hand #" + std::to_string(engine::HandNumber(table_)) +
              " abgebrochen und ungültig; alle Chips zurück auf die Konten");
  }
}

bool Hub::LoggedIn(ConnId conn) const {
  auto it = conns_.find(conn);
  return it != conns_.end() && it->second.account != kNoAccount;
}

bool Hub::Seated(ConnId conn) const {
  auto it = conns_.find(conn);
  return it != conns_.end() && seatOf(it->second.account) >= 0;
}

// The address is kept apart from the text for the log, because the login throttle and the work
// handed to OffThread go by the address.
void Hub::OnOpen(ConnId conn, const Peer& peer) {
  Conn& c = conns_[conn];
  c.peer = PeerText(peer);
  c.address = peer.address;
  host_.Log("Verbindung von " + c.peer);
}

void Hub::OnClose(ConnId id) {
  auto it = conns_.find(id);
  if (it == conns_.end()) return;
  const int64_t account = it->second.account;
  host_.Log("Verbindung von " + it->second.peer + " beendet");
  // Work handed to OffThread holds its own share of this flag, so it can still read it after the
  // connection is erased, and skips the hashing if it has not begun.
  it->second.open->store(false);
  conns_.erase(it);
  if (account == kNoAccount) return;
  auto p = players_.find(account);
  // The player may already belong to a newer connection, which must not be cut off by the end of
  // an older one. Somebody seated stays in players_ and keeps the seat, so that they can log in
  // again and play on.
  if (p != players_.end() && p->second.conn == id) {
    p->second.conn = 0;
    dropPlayerIfIdle(account);
  }
}

void Hub::OnLine(ConnId id, std::string_view line) {
  auto it = conns_.find(id);
  if (it == conns_.end() || stopped_) return;
  protocol::Decoded decoded = decoder_.Decode(line);
  if (!decoded.Msg) {
    sendError(id, "bad_request", "Nachricht nicht lesbar: " + decoded.Msg.error().text());
    return;
  }
  dispatch(id, it->second, decoded.Env, *decoded.Msg);
  // Still set when a handler failed to write, voided the hand and returned without going through
  // afterChange, as onRefill can. The restored table has to be broadcast and a timer set, which
  // this makes up for.
  if (voided_) afterChange({});
}

void Hub::dispatch(ConnId id, Conn& conn, const protocol::Envelope& env, protocol::Message& msg) {
  if (std::holds_alternative<protocol::Pong>(msg)) {
    host_.Ponged(id);
    return;
  }
  if (auto* m = std::get_if<protocol::Register>(&msg)) return onRegister(id, conn, *m);
  if (auto* m = std::get_if<protocol::Login>(&msg)) return onLogin(id, conn, *m);
  const bool fromClient = std::holds_alternative<protocol::Sit>(msg) ||
                          std::holds_alternative<protocol::Leave>(msg) ||
                          std::holds_alternative<protocol::Refill>(msg) ||
                          std::holds_alternative<protocol::Action>(msg);
  // Tested before the login, so that a kind of message clients do not send gets bad_request even
  // from somebody who is not logged in. After this test and the branches below, only Action is
  // left for the std::get at the end.
  if (!fromClient) {
    sendError(id, "bad_request",
              "Nachricht \"" + std::string(protocol::Type(msg)) + "\" wird hier nicht erwartet");
    return;
  }
  Player* p = playerOf(conn);
  if (p == nullptr) {
    sendError(id, "not_logged_in", "Bitte zuerst anmelden");
    return;
  }
  if (auto* m = std::get_if<protocol::Sit>(&msg)) return onSit(*p, *m);
  if (std::holds_alternative<protocol::Leave>(msg)) return onLeave(*p);
  if (std::holds_alternative<protocol::Refill>(msg)) return onRefill(*p);
  onAction(id, conn, *p, env, std::get<protocol::Action>(msg));
}

// ---- accounts ---------------------------------------------------------------

void Hub::onRegister(ConnId id, Conn& conn, const protocol::Register& m) {
  if (conn.account != kNoAccount) return sendError(id, "already_logged_in", "Schon angemeldet");
  // One password job per connection at a time. The mark is taken back when the result arrives or
  // when the job could not be queued.
  if (conn.authPending) return sendError(id, "busy", "Anmeldung läuft schon – bitte warten");
  std::optional<std::string> name = CleanName(m.Name);
  if (!name) {
    return sendError(id, "bad_name",
                     "Name: 3–16 Zeichen aus Buchstaben, Ziffern, _ und - (keine Leerzeichen)");
  }
  if (!PasswordAcceptable(m.Password)) {
    return sendError(id, "bad_password", "Passwort: mindestens 6 Zeichen");
  }
  std::string key = NameKey(*name);
  auto existing = store_.FindByKey(key);
  if (!existing) {
    host_.Log("Registrierung: " + existing.error().text());
    return sendError(id, "internal", "Interner Fehler beim Anmelden");
  }
  if (*existing) return sendError(id, "name_taken", "Name ist schon vergeben");
  setAuthPending(id, conn, true);
  const HashCost cost = settings_.hashCost;
  // The first function works on copies and touches nothing of the hub. The second gets the id and
  // not the Conn, which may be gone by then, and looks it up again before it goes on.
  const bool queued = host_.OffThread(
      conn.address,
      [password = m.Password, cost, open = conn.open] {
        return open->load() ? HashPassword(password, cost).value_or("") : std::string();
      },
      [this, id, name = *name, key](std::string hash) {
        auto it = conns_.find(id);
        if (it == conns_.end() || stopped_) return;
        setAuthPending(id, it->second, false);
        if (hash.empty()) return sendError(id, "internal", "Interner Fehler beim Anmelden");
        auto row = store_.CreateAccount(name, key, hash, false);
        if (!row) {
          // The name was free before the hashing, but another registration may have taken it
          // since. The store has the last word, and its refusal is reported as a taken name and
          // not as a failed write.
          if (row.error().code() == base::ErrorCode::kInvalidArgument) {
            return sendError(id, "name_taken", row.error().text());
          }
          storeFailed(row.error());
          sendError(id, "internal", "Registrieren gerade nicht möglich: " + ledger_.DownText());
          // This runs outside OnLine, so nobody else would follow up a hand that storeFailed has
          // just voided.
          if (voided_) afterChange({});
          return;
        }
        host_.Log("Registriert: " + row->name);
        finishLogin(id, *row);
      });
  if (!queued) {
    // No result will come, so the mark has to go here; otherwise the connection would be told busy
    // from now on.
    setAuthPending(id, conn, false);
    sendError(id, "busy", "Server ausgelastet – bitte gleich noch einmal versuchen");
  }
}

void Hub::onLogin(ConnId id, Conn& conn, const protocol::Login& m) {
  if (conn.account != kNoAccount) return sendError(id, "already_logged_in", "Schon angemeldet");
  if (conn.authPending) return sendError(id, "busy", "Anmeldung läuft schon – bitte warten");
  std::optional<AccountRow> row;
  std::string key;
  // A name that breaks the rules is not reported as such. It leaves row unset and takes the same
  // way as an unknown name, down to the same bad_login answer.
  if (std::optional<std::string> name = CleanName(m.Name)) {
    key = NameKey(*name);
    auto found = store_.FindByKey(key);
    if (!found) {
      host_.Log("Anmeldung: " + found.error().text());
      return sendError(id, "internal", "Interner Fehler beim Anmelden");
    }
    row = *found;
  }
  // Asked before any job is queued, so an attempt made during the wait costs no hash check. Both
  // the address and the name's key count.
  const auto wait = throttle_.WaitFor(conn.address, key, std::chrono::steady_clock::now());
  if (wait > wait.zero()) {
    return sendError(
        id, "too_many_attempts",
        "Zu viele Fehlversuche – bitte in " + secondsText(wait) + " noch einmal versuchen");
  }
  // Bots and accounts without a hash cannot be logged into; they are treated like names that do
  // not exist.
  const bool usable = row && !row->bot && !row->hash.empty();
  // Unknown names cost a hash check too, so that the answer's timing tells nothing.
  std::string hash = usable ? row->hash : dummyHash_.value_or("");
  // Carried along to the result, because a password could match the dummy hash. With kNoAccount
  // even a positive verdict ends in bad_login.
  const int64_t account = usable ? row->id : kNoAccount;
  setAuthPending(id, conn, true);
  const bool queued = host_.OffThread(
      conn.address,
      [hash = std::move(hash), password = m.Password, open = conn.open] {
        // Nobody waits for the answer any more: the work is not done.
        if (!open->load()) return std::string();
        return VerifyPassword(hash, password) ? std::string("ok") : std::string();
      },
      [this, id, account, key](std::string verdict) {
        auto it = conns_.find(id);
        // A job skipped because its connection closed gives the same result as a wrong password.
        // It ends here, before it could count as a failed attempt.
        if (it == conns_.end() || stopped_) return;
        Conn& c = it->second;
        setAuthPending(id, c, false);
        std::optional<AccountRow> fresh;
        if (!verdict.empty() && account != kNoAccount) {
          // Read again, since row dates from before the check and the balance may have changed
          // meanwhile. finishLogin copies the balance from this row when the player is not in
          // memory yet.
          auto found = store_.FindById(account);
          if (!found) {
            host_.Log("Anmeldung: " + found.error().text());
            return sendError(id, "internal", "Interner Fehler beim Anmelden");
          }
          fresh = *found;
        }
        if (!fresh) {
          const auto wait = throttle_.Failed(c.address, key, std::chrono::steady_clock::now());
          host_.Log("Anmeldung abgelehnt von " + c.peer +
                    (wait > wait.zero()
                         ? "; weitere Versuche von " + c.address + " erst in " + secondsText(wait)
                         : std::string()));
          return sendError(id, "bad_login", "Name oder Passwort falsch");
        }
        throttle_.Succeeded(c.address);
        finishLogin(id, *fresh);
      });
  if (!queued) {
    setAuthPending(id, conn, false);
    sendError(id, "busy", "Server ausgelastet – bitte gleich noch einmal versuchen");
  }
}

// Keeps the mark in Conn and the host's idea of it in step; setting authPending directly would
// leave the host behind.
void Hub::setAuthPending(ConnId id, Conn& conn, bool pending) {
  conn.authPending = pending;
  host_.LoginPending(id, pending);
}

void Hub::finishLogin(ConnId id, const AccountRow& row) {
  auto it = conns_.find(id);
  if (it == conns_.end()) return;
  Conn& conn = it->second;
  // Somebody who lost the connection while seated is still in players_. Their state there is kept,
  // leftHand included, and the row fills in only a new entry.
  auto [pit, fresh] = players_.try_emplace(row.id);
  Player& p = pit->second;
  if (fresh) {
    p.account = row.id;
    p.name = row.name;
    p.balance = row.balance;
  }
  if (p.conn != 0 && p.conn != id) {
    const ConnId old = p.conn;
    sendError(old, "replaced", "an anderer Stelle angemeldet");
    // Unlinked before the close, so that OnClose for the old connection finds no account and
    // leaves the player alone. The error goes out first, while there is still a connection to send
    // it on.
    if (auto o = conns_.find(old); o != conns_.end()) o->second.account = kNoAccount;
    host_.Close(old);
    host_.Log("Ältere Verbindung von " + p.name + " ersetzt");
  }
  p.conn = id;
  conn.account = row.id;
  host_.Authenticated(id, seatOf(p.account) >= 0);
  host_.Log("Angemeldet: " + p.name + " von " + conn.peer +
            (seatOf(p.account) >= 0 ? " (sitzt auf Platz " + std::to_string(seatOf(p.account)) + ")"
                                    : ""));
  protocol::Welcome w;
  w.Name = p.name;
  w.Balance = p.balance;
  w.Table = info_;
  sendTo(id, w);
  sendState(id, conn);
  // One more person waiting, or a seated one who is back, can change what PlanSeating decides.
  // During a hand this is left to the afterChange that ends it.
  if (!engine::HandLive(table_) && tidySeats()) afterChange({});
}

// ---- seats and chips ----------------------------------------------------------

void Hub::onSit(Player& p, const protocol::Sit& m) {
  if (seatOf(p.account) >= 0) {
    return sendError(p.conn, "already_seated", "Du sitzt schon am Tisch");
  }
  if (m.Seat < 0 || m.Seat >= info_.Seats) {
    return sendError(p.conn, "bad_seat", "Diesen Platz gibt es nicht");
  }
  if (m.BuyIn < info_.MinBuyIn || m.BuyIn > info_.MaxBuyIn) {
    return sendError(p.conn, "bad_buy_in",
                     "Das Buy-in muss zwischen " + ChipsText(info_.MinBuyIn) + " und " +
                         ChipsText(info_.MaxBuyIn) + " liegen");
  }
  // leftHand is the hand during which this player last stood up. It blocks a return until that
  // hand is over, so nobody leaves and comes back in the middle of it.
  if (p.leftHand == engine::HandNumber(table_) && engine::HandLive(table_)) {
    return sendError(p.conn, "too_soon", "Wieder hinsetzen geht erst nach dieser Hand");
  }
  // Comes before the comparison with the balance, because a recovery in here can replace
  // p.balance.
  if (!storeWritable()) {
    return sendError(p.conn, "unavailable",
                     "Hinsetzen gerade nicht möglich: " + ledger_.DownText());
  }
  if (m.BuyIn > p.balance) {
    return sendError(p.conn, "insufficient_balance",
                     "Guthaben reicht nicht – n für Nachschub, wenn es unter dem Mindest-Buy-in "
                     "liegt");
  }
  if (auto refusal = seat(p, static_cast<int>(m.Seat), m.BuyIn)) return sendTo(p.conn, *refusal);
  sendAccount(p);
  afterChange({});
}

std::optional<protocol::Error> Hub::seat(Player& p, int seatNo, int64_t buyIn) {
  if (table_.seats[static_cast<size_t>(seatNo)].occupied) {
    return protocol::Error{.Code = "seat_taken",
                           .Message = "Platz " + std::to_string(seatNo) + " ist belegt"};
  }
  // The store goes first and the table second; balance, owner and counts change after both agreed.
  // From a balance of 5000 a buy-in of 2000 leaves 3000, and if SitDown refuses, StandUp books the
  // 2000 back while p.balance still says 5000. The result is empty on success.
  auto balance = store_.BuyIn(p.account, buyIn);
  if (!balance) {
    if (balance.error().code() == base::ErrorCode::kInvalidArgument) {
      return protocol::Error{.Code = "insufficient_balance", .Message = "Guthaben reicht nicht"};
    }
    storeFailed(balance.error());
    return protocol::Error{.Code = "unavailable",
                           .Message = "Hinsetzen gerade nicht möglich: " + ledger_.DownText()};
  }
  if (auto refusal = engine::SitDown(table_, seatNo, p.name, buyIn)) {
    if (auto undo = store_.StandUp(p.account, buyIn); !undo) storeFailed(undo.error());
    return ToError(*refusal);
  }
  p.balance = *balance;
  owners_[static_cast<size_t>(seatNo)] = p.account;
  // The counts belong to whoever sits here, and the bots decide by them, so a new player must not
  // inherit those of the last one.
  counts_[static_cast<size_t>(seatNo)] = {};
  host_.Log("Hingesetzt: " + p.name + " auf Platz " + std::to_string(seatNo) + " mit " +
            ChipsText(buyIn) + " Chips");
  return std::nullopt;
}

bool Hub::rebuy(Player& p, int seatNo, int64_t buyIn) {
  auto balance = store_.BuyIn(p.account, buyIn);
  if (!balance) {
    // kInvalidArgument is a refusal of this buy-in, as in seat, and no sign that writing is
    // broken. Other errors go to storeFailed.
    if (balance.error().code() != base::ErrorCode::kInvalidArgument) storeFailed(balance.error());
    return false;
  }
  // A value here is a refusal, as with SitDown, and the chips just booked to the table have to go
  // back to the account.
  if (engine::AddChips(table_, seatNo, buyIn)) {
    if (auto undo = store_.StandUp(p.account, buyIn); !undo) storeFailed(undo.error());
    return false;
  }
  p.balance = *balance;
  host_.Log("Nachgekauft: " + p.name + " auf Platz " + std::to_string(seatNo) + " mit " +
            ChipsText(buyIn) + " Chips");
  return true;
}

void Hub::unseat(Player& p, engine::Events* events) {
  const int seatNo = seatOf(p.account);
  if (seatNo < 0) return;
  // Noted before StandUp changes the table. onSit compares it with the current hand number.
  if (engine::HandLive(table_)) p.leftHand = engine::HandNumber(table_);
  const int64_t leaving = engine::StandUp(table_, seatNo, events);
  // From here on seatOf no longer finds the player, so seatNo and the chips leaving had to be
  // taken before. events may be null when the caller has nobody to tell, as in tidySeats.
  owners_[static_cast<size_t>(seatNo)] = kNoAccount;
  counts_[static_cast<size_t>(seatNo)] = {};
  auto balance = store_.StandUp(p.account, leaving);
  if (balance) {
    p.balance = *balance;
  } else {
    // The stack stays in the database as chips at the table; it reaches the
    // account when writing works again (or at the next start).
    storeFailed(balance.error());
  }
  host_.Log("Aufgestanden: " + p.name + " von Platz " + std::to_string(seatNo) + " mit " +
            ChipsText(leaving) + " Chips");
}

void Hub::onLeave(Player& p) {
  engine::Events events;
  // Has to be read before unseat, after which the player has no seat. Somebody who was not seated
  // gets their balance but causes no broadcast.
  const bool seated = seatOf(p.account) >= 0;
  unseat(p, &events);
  sendAccount(p);
  if (seated) afterChange(events);
}

void Hub::onRefill(Player& p) {
  // With a minimum buy-in of 1000, a balance of 300 and 800 at the table are refused, as they make
  // 1100; with 600 at the table the sum is 900 and the refill goes ahead.
  if (p.balance + chipsInPlay(p) >= info_.MinBuyIn) {
    return sendError(p.conn, "refill_refused",
                     "Nachschub gibt es erst, wenn Guthaben und Chips am Tisch zusammen unter " +
                         ChipsText(info_.MinBuyIn) + " liegen");
  }
  if (!storeWritable()) {
    return sendError(p.conn, "unavailable",
                     "Nachschub gerade nicht möglich: " + ledger_.DownText());
  }
  auto balance = store_.Refill(p.account);
  if (!balance) {
    storeFailed(balance.error());
    return sendError(p.conn, "unavailable",
                     "Nachschub gerade nicht möglich: " + ledger_.DownText());
  }
  p.balance = *balance;
  host_.Log("Nachschub: " + p.name + " hat wieder " + ChipsText(p.balance));
  sendAccount(p);
}

void Hub::onAction(ConnId id, Conn& conn, Player& p, const protocol::Envelope& env,
                   const protocol::Action& m) {
  const int seatNo = seatOf(p.account);
  if (seatNo < 0) return sendError(id, "not_seated", "Du sitzt nicht am Tisch");
  // Snapshots that changed nothing about this decision (someone sat down or
  // stood up elsewhere, a watcher came) leave a move made on them current.
  if (env.Hand != engine::HandNumber(table_) || !engine::HandLive(table_) ||
      env.Seq < conn.decidedSince || env.Seq > conn.seq) {
    // The hand must be the live one and the number must lie between the snapshot that first showed
    // this decision and the last one sent; stamp keeps both ends.
    return sendError(id, "stale", "Zu spät – der Tisch hat sich inzwischen geändert");
  }
  if (engine::ToAct(table_) != seatNo) {
    return sendError(id, "not_your_turn", "Du bist nicht am Zug");
  }
  const std::optional<engine::ActionKind> kind = ParseMove(m.Kind);
  if (!kind) return sendTo(id, UnknownAction(m.Kind));
  engine::Outcome outcome = engine::Act(table_, seatNo, *kind, m.Amount);
  // A refusal goes to this player alone. No broadcast and no schedule follow, so the running timer
  // goes on and they can try another move.
  if (auto* refusal = std::get_if<engine::Refusal>(&outcome)) return sendTo(id, ToError(*refusal));
  afterChange(std::get<engine::Events>(outcome));
}

// ---- the table ------------------------------------------------------------------

void Hub::afterChange(const engine::Events& events) {
  if (stopped_) return;
  if (!engine::HandLive(table_)) {
    if (ledger_.Unsettled(table_)) {
      // Settling comes before tidySeats, so that the stacks are stored before anybody's chips go
      // from the seat back to the account. The counts take in just those hands that were stored.
      if (ledger_.Settle(table_, seatedStacks())) {
        afterHand_ = true;
        engine::Observe(table_.record, counts_);
      } else {
        voidHand();
      }
    }
    // Seating writes to the store as well and can end in storeFailed, so voided_ is looked at
    // after it.
    tidySeats();
  }
  // A hand that could not be stored is void: its last moves and its result
  // are never told, only the table as it was before it.
  broadcast(voided_ ? engine::Events{} : events);
  // Cleared after the broadcast, which needs it to hold back the events; left set, it would also
  // swallow those of the next change.
  voided_ = false;
  schedule();
}

// The ledger decides whether a failed write costs the running hand. If so, the table is reset
// here, but telling it is left to the caller.
void Hub::storeFailed(const base::Error& error) {
  if (ledger_.Failed(error, table_)) voidHand();
}

// Resets the table and leaves a mark, but does not call afterChange, because afterChange calls
// this itself. Whoever gets here from elsewhere has to see that afterChange follows. The notice
// goes out at once, encoded a single time, and so arrives before the restored snapshot.
void Hub::voidHand() {
  const int64_t hand = engine::HandNumber(table_);
  engine::VoidHand(table_);
  voided_ = true;
  // Makes schedule plan the next hand as after a played one.
  afterHand_ = true;
  host_.Log("Hand #" + std::to_string(hand) +
            " ungültig: nicht speicherbar; alle Stacks wie zu Beginn der Hand");
  protocol::Error notice;
  notice.Code = "hand_void";
  notice.Message = "Hand #" + std::to_string(hand) +
                   " ist ungültig, alle Einsätze gehen zurück: " + ledger_.DownText();
  const SharedLines line = ShareLine(protocol::EncodeLine(0, 0, notice));
  for (const auto& [id, conn] : conns_) {
    if (conn.account != kNoAccount) host_.SendShared(id, line);
  }
}

bool Hub::storeWritable() {
  if (ledger_.writable()) return true;
  // Tries to catch up right now and not just at the next retry, so a player's request can bring
  // the store back. The rows returned are accounts whose balance changed on the way; those not in
  // memory need no update, as a later login reads the store.
  auto changed = ledger_.Recover(table_, seatedStacks());
  if (!changed) return false;
  for (const AccountRow& row : *changed) {
    auto it = players_.find(row.id);
    if (it == players_.end()) continue;
    it->second.balance = row.balance;
    sendAccount(it->second);
  }
  return true;
}

std::vector<StackRow> Hub::seatedStacks() const {
  std::vector<StackRow> rows;
  for (size_t s = 0; s < owners_.size(); ++s) {
    // Free seats are left out, so each row has a real account. The ledger gets these rows both
    // when it settles and when it recovers.
    if (owners_[s] != kNoAccount) rows.push_back({owners_[s], table_.seats[s].stack});
  }
  return rows;
}

int64_t Hub::chipsInPlay(const Player& p) const {
  const int seatNo = seatOf(p.account);
  if (seatNo < 0) return 0;
  const engine::SeatState& s = table_.seats[static_cast<size_t>(seatNo)];
  // What a player still in the hand has put in may come back to them.
  const bool inPot = engine::HandLive(table_) && s.in_hand && !s.folded;
  return s.stack + (inPot ? s.put_in : 0);
}

// Works between hands only. It describes seats, bots and waiting people to PlanSeating and then
// carries out the moves in the order given. The result says whether a seat or a stack changed; the
// caller does the broadcast.
bool Hub::tidySeats() {
  if (engine::HandLive(table_) || stopped_) return false;
  SeatingInput in;
  in.table = &table_;
  for (size_t s = 0; s < owners_.size(); ++s) {
    const Player* p = playerAt(static_cast<int>(s));
    in.seats.push_back(p != nullptr ? SeatHolder{p->account, p->bot, p->conn != 0} : SeatHolder{});
  }
  for (int64_t account : bots_) {
    // Start puts each bot into players_ and dropPlayerIfIdle keeps them there, so the lookup by []
    // adds no empty player.
    in.bots.push_back({account, players_[account].balance, seatOf(account) >= 0});
  }
  in.personWaiting = std::any_of(players_.begin(), players_.end(), [this](const auto& kv) {
    return !kv.second.bot && kv.second.conn != 0 && seatOf(kv.first) < 0;
  });
  in.refillTo = kStartBalance;
  in.writable = ledger_.writable();

  bool changed = false;
  for (const SeatingMove& m : PlanSeating(in)) {
    Player& p = players_[m.account];
    switch (m.kind) {
      case SeatingMove::Kind::kStandUp:
        unseat(p, nullptr);
        if (p.conn != 0) sendAccount(p);
        dropPlayerIfIdle(m.account);  // p may be gone from here on
        changed = true;
        break;
      case SeatingMove::Kind::kRefill: {
        // The plan was made before any of its writes. If one of them failed, the moves after it
        // that need the store are passed over.
        if (!ledger_.writable()) break;
        auto balance = store_.Refill(m.account);
        if (!balance) {
          storeFailed(balance.error());
          break;
        }
        // changed stays as it is, because a refill alters the account and nothing that others see
        // at the table.
        p.balance = *balance;
        host_.Log("Nachschub: " + p.name + " hat wieder " + ChipsText(p.balance));
        break;
      }
      case SeatingMove::Kind::kSit:
        if (!ledger_.writable()) break;  // a refill before it failed
        // seat returns a refusal or nothing, so the negation means it worked. A refused move is
        // dropped without a message, as nobody asked for it.
        if (!seat(p, m.seat, m.buyIn)) changed = true;
        break;
      case SeatingMove::Kind::kRebuy:
        if (!ledger_.writable()) break;
        if (rebuy(p, m.seat, m.buyIn)) changed = true;
        break;
    }
  }
  return changed;
}

void Hub::schedule() {
  if (stopped_) return;
  // May be no seat at all, for which playerAt gives null and botToAct is false.
  const int seatNo = engine::ToAct(table_);
  const Player* p = playerAt(seatNo);
  TimerInput in;
  in.table = &table_;
  in.running = timer_;
  in.clock = &clock_;
  in.botToAct = p != nullptr && p->bot;
  in.afterHand = afterHand_;
  in.writable = ledger_.writable();
  in.delays = {settings_.botDelay, std::chrono::seconds(info_.ActionTimeoutSec), settings_.pause,
               settings_.storeRetry};
  const TimerPlan plan = PlanTimer(in);
  if (plan.kind == TableTimer::kNone && !engine::HandLive(table_)) {
    // No hand can start: the next game begins without a pause.
    if (timer_ != TableTimer::kNone) host_.CancelTableTimer();
    afterHand_ = false;
  }
  timer_ = plan.kind;
  // Without a start value the host's timer is left as it is.
  if (!plan.start) return;
  if (plan.kind == TableTimer::kTurn || plan.kind == TableTimer::kBot) {
    // Hand, seat and number of actions together name one decision: the same seat's next turn in
    // this hand has a higher count. PlanTimer gets this clock at the next schedule, along with the
    // timer that is running.
    clock_.Start(engine::HandNumber(table_), seatNo, engine::HandActions(table_).size());
  }
  host_.SetTableTimer(*plan.start);
}

void Hub::OnTableTimer() {
  if (stopped_) return;
  const TableTimer kind = timer_;
  // The timer has fired and no longer runs. Left as it was, schedule would report it to PlanTimer
  // as still running.
  timer_ = TableTimer::kNone;
  switch (kind) {
    case TableTimer::kNone:
      return;
    case TableTimer::kStoreRetry: {
      // The result does not matter here: schedule, at the end of afterChange, reads writable() and
      // plans by it.
      storeWritable();
      afterChange({});
      return;
    }
    case TableTimer::kNextHand: {
      // The pause is over. Seats are tidied once more, since people may have come or gone during
      // it. If no hand can start, afterChange still runs with no events, to show the seats and
      // plan what comes next.
      afterHand_ = false;
      tidySeats();
      engine::Events events;
      if (engine::CanStartHand(table_)) {
        events = engine::StartHand(table_, engine::ShuffledDeck(deckRng_));
      }
      afterChange(events);
      return;
    }
    case TableTimer::kTurn: {
      if (!engine::HandLive(table_)) return afterChange({});
      afterChange(engine::TimeOut(table_));
      return;
    }
    case TableTimer::kBot: {
      if (!engine::HandLive(table_)) return afterChange({});
      const int seatNo = engine::ToAct(table_);
      Player* p = playerAt(seatNo);
      if (p == nullptr || !p->bot) return afterChange({});
      // The bot decides on the same view that snapshots for its seat are made from, so it knows no
      // more cards than a person sitting there would.
      const engine::BotMove move = engine::BotDecide(
          p->botSettings, engine::View(table_, seatNo), engine::HandActions(table_),
          engine::Legal(table_, seatNo), botRng_, counts_);
      engine::Outcome outcome = engine::Act(table_, seatNo, move.kind, move.amount);
      if (auto* refusal = std::get_if<engine::Refusal>(&outcome)) {
        // The bots keep to what Legal allows, so this is a fault in them. The table goes on:
        // the seat times out, as one that does not act would.
        host_.Log("FEHLER: Bot " + p->name + " auf Platz " + std::to_string(seatNo) + ": Zug " +
                  std::string(ActionWord(move.kind)) + " " + std::to_string(move.amount) +
                  " abgelehnt (" + ToError(*refusal).Message + "); Zeit abgelaufen");
        return afterChange(engine::TimeOut(table_));
      }
      afterChange(std::get<engine::Events>(outcome));
      return;
    }
  }
}

// ---- sending ----------------------------------------------------------------------

void Hub::sendTo(ConnId id, const protocol::Message& msg, int64_t hand) {
  // Connection 0 stands for nobody: bots and seated players who lost their connection have it, so
  // callers can send to p.conn without asking first. These lines carry the number 0, as only
  // snapshots are numbered.
  if (id == 0) return;
  host_.Send(id, protocol::EncodeLine(0, hand, msg));
}

void Hub::sendError(ConnId id, std::string code, std::string text) {
  protocol::Error e;
  e.Code = std::move(code);
  e.Message = std::move(text);
  sendTo(id, e);
}

void Hub::sendAccount(const Player& p) {
  protocol::Account a;
  a.Balance = p.balance;
  sendTo(p.conn, a);
}

// Gathers what a viewer's choice rests on, to be compared in stamp. A value that should make an
// earlier move stale when it changes has to be in here. For somebody watching, bet and stack keep
// their defaults.
Hub::Decision Hub::decision(int viewer) const {
  Decision d;
  d.hand = engine::HandNumber(table_);
  d.street = static_cast<int>(table_.street);
  d.seat = viewer;
  d.toAct = engine::ToAct(table_);
  d.currentBet = table_.current_bet;
  d.minRaise = table_.min_raise;
  if (viewer >= 0 && static_cast<size_t>(viewer) < table_.seats.size()) {
    d.bet = table_.seats[static_cast<size_t>(viewer)].bet;
    d.stack = table_.seats[static_cast<size_t>(viewer)].stack;
  }
  return d;
}

void Hub::stamp(Conn& conn, int viewer, uint64_t seq) {
  conn.seq = seq;
  Decision d = decision(viewer);
  // If snapshot 40 shows a new decision and 41 to 43 leave it alike, decidedSince stays 40 while
  // seq goes to 43. onAction then takes a move made on 40 to 43 and calls one on 39 or 44 stale. A
  // decidedSince of 0 marks a connection that has had no snapshot.
  if (conn.decidedSince == 0 || !(d == conn.decision)) {
    conn.decision = d;
    conn.decidedSince = seq;
  }
}

int Hub::viewerOf(const Conn& conn) {
  const Player* p = playerOf(conn);
  return p != nullptr ? seatOf(p->account) : -1;
}

void Hub::sendState(ConnId id, Conn& conn) {
  const int viewer = viewerOf(conn);
  // The number comes from the counter that broadcast uses too, so the others see a gap in theirs.
  // Numbers rise, but need not follow one another.
  stamp(conn, viewer, ++seq_);
  host_.Send(id, protocol::EncodeLine(seq_, engine::HandNumber(table_),
                                      ToStateView(engine::View(table_, viewer))));
}

void Hub::broadcast(const engine::Events& events) {
  // Those at the table first (one of them acts next), then those watching
  // in the order they came.
  std::vector<std::pair<ConnId, Conn*>> told;
  // Runs parallel to told: entry i is the seat of the connection at told[i].
  std::vector<int> viewers;
  std::vector<std::pair<ConnId, Conn*>> watching;
  for (auto& [id, conn] : conns_) {
    if (conn.account == kNoAccount) continue;
    const int viewer = viewerOf(conn);
    if (viewer < 0) {
      watching.emplace_back(id, &conn);
      continue;
    }
    told.emplace_back(id, &conn);
    viewers.push_back(viewer);
  }
  told.insert(told.end(), watching.begin(), watching.end());
  // Fills up with -1 for the watchers just appended. Two people on seats 4 and 1 and one watching
  // give 4, 1, -1. This holds because viewers has one entry for each seated connection and none
  // for the others.
  viewers.resize(told.size(), -1);
  if (told.empty()) return;
  const uint64_t seq = ++seq_;
  const ViewLines lines = FanOut(table_, events, seq, viewers);
  for (size_t i = 0; i < told.size(); ++i) {
    // Stamped with the same number the snapshot carries, so that the answer to it is measured
    // against the right range.
    stamp(*told[i].second, viewers[i], seq);
    host_.SendShared(told[i].first, LinesFor(lines, viewers[i]));
  }
}

// ---- lookups ------------------------------------------------------------------------

Hub::Player* Hub::playerAt(int seatNo) {
  // Takes what ToAct returns without a check by the caller; a number outside the table gives null,
  // like a free seat.
  if (seatNo < 0 || static_cast<size_t>(seatNo) >= owners_.size()) return nullptr;
  const int64_t account = owners_[static_cast<size_t>(seatNo)];
  if (account == kNoAccount) return nullptr;
  auto it = players_.find(account);
  return it == players_.end() ? nullptr : &it->second;
}

int Hub::seatOf(int64_t account) const {
  const auto it = std::find(owners_.begin(), owners_.end(), account);
  // Free seats hold kNoAccount in owners_, so a search for it would find the first of them. The
  // test makes somebody not logged in come out as not seated.
  return account == kNoAccount || it == owners_.end() ? -1 : static_cast<int>(it - owners_.begin());
}

Hub::Player* Hub::playerOf(const Conn& conn) {
  if (conn.account == kNoAccount) return nullptr;
  auto it = players_.find(conn.account);
  return it == players_.end() ? nullptr : &it->second;
}

void Hub::dropPlayerIfIdle(int64_t account) {
  auto it = players_.find(account);
  if (it == players_.end()) return;
  const Player& p = it->second;
  // People who are seated stay without a connection, and bots stay in any case. Erasing ends the
  // life of the Player, so a reference the caller holds must not be used afterwards.
  if (!p.bot && p.conn == 0 && seatOf(account) < 0) players_.erase(it);
}

}  // namespace server
