#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace tavo::ado {

class Errors;

/// True when `text` shows the failure of a call on a connection the
/// database had ended (Connection::IsLost): it holds the description of a
/// record of such a failure, while a connection still holds the session it
/// failed on. So the place that shows a message can tell, whoever put its
/// text together, that what it reports came from a lost connection.
bool ShowsFailureOfLostConnection(const std::string& text);
/// Where `text` first shows the failure of a call on a connection the
/// database had ended (see ShowsFailureOfLostConnection): the position of
/// the first description of such a failure it holds; npos when it holds none.
std::size_t FailureOfLostConnectionAt(const std::string& text);

/// Keeps the descriptions of the failure records in `errors` (those with a
/// number other than 0) as failures of a lost connection, for as long as
/// `session` lives. Private to the layer.
void NoteFailureOfLostConnection(const std::weak_ptr<const void>& session, const Errors& errors);

}  // namespace tavo::ado
