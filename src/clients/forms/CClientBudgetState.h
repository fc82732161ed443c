#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace tavo {

namespace ado {
class Connection;
}
class CConfigSettings;
class CLockWaitInAll;
class CTableClient;

/// What the client budget window decides, without widgets: the account's
/// years and budget nodes, the budget on screen with its two columns of boxes
/// (index 0 the yearly total, 1 to 13 the periods) and their changed flags,
/// the divide, sum and reset tools, the checks and questions before a save,
/// and the writes. Every write of several rows runs in one transaction and
/// checks every row, so a failure leaves nothing of it behind. Each action
/// reads the database afresh through a new `CTableClient` and waits for
/// another program's lock once in all (CLockWaitInAll), the settings it reads
/// again included; where it gave up that wait, the reason of its failure is
/// the sentence that says so and what to do, not the driver's text.
class CClientBudgetState {
  public:
    enum Column { Amount = 0, Units = 1 };
    static constexpr int BoxCount = 14;
    /// The key of the top node, the whole-account budget.
    static constexpr const char* TopKey = "R#TOTAL";
    static constexpr const char* TopText = "Overall Account Budget";

    /// A budget node: key "R#" + the rate code as stored, text the trimmed
    /// code + " - " + the trimmed description.
    struct Node {
        std::string key;
        std::string text;
    };

    CClientBudgetState();
    ~CClientBudgetState();
    CClientBudgetState(const CClientBudgetState&) = delete;
    CClientBudgetState& operator=(const CClientBudgetState&) = delete;

    /// The lent connection and configuration (never closed here).
    void References(std::shared_ptr<ado::Connection> connection,
                    std::shared_ptr<CConfigSettings> settings);

    /// The account whose budgets are shown, kept exactly as given.
    void Account(std::string accountCode, std::string accountTitle);
    const std::string& AccountCode() const { return accountCode_; }
    const std::string& AccountTitle() const { return accountTitle_; }
    /// The trimmed account code + " - " + the trimmed title.
    std::string AccountCaption() const;

    /// 13 when the configuration asks for 13 periods, else 12 (read afresh).
    int Periods() const;
    /// The current calendar year.
    static long CurrentYear();

    /// The account's budget years in ascending order, and the top node, then
    /// one node per rate code budget of the account (the whole-account code
    /// "*TOTAL*" has the top node): false, with `LastErrorMessage` "Unable to
    /// load budget list: " + the reason, when either cannot be read.
    bool ReadBudgetList(std::vector<std::string>& years, std::vector<Node>& nodes);
    /// The rate code a node key stands for: the key from its third character
    /// on ("TOTAL" for the top node).
    static std::string RateCodeOfKey(const std::string& key);
    /// The node to select after the next refill: the top node until rate
    /// code budgets are added.
    const std::string& RememberedKey() const { return rememberedKey_; }

    /// The year a year list text stands for: its value when numeric, else the
    /// current year.
    static long YearOfText(const std::string& yearText);

    // ---- The budget on screen --------------------------------------------

    /// Reads the budget of the node in the year into the boxes: "0.00" in
    /// every shown box, then the stored values of periods 0 to n; clears both
    /// flags, and the budget becomes the one shown. False, with
    /// `LastErrorMessage` set to "Unable to retrieve budget details: " + the
    /// reason, when it cannot be read: then nothing changes, the boxes and
    /// flags are those of the budget shown before.
    bool LoadDetail(const std::string& yearText, const std::string& nodeKey);
    long ShownYear() const { return shownYear_; }
    const std::string& ShownRateCode() const { return shownRateCode_; }
    /// Whether the boxes show a budget that was read (or saved).
    bool DetailShown() const { return detailRead_; }
    /// Shows no budget: empty boxes, both flags cleared, and Save refused
    /// until a budget is read.
    void ForgetShown();

    const std::string& Box(Column column, int index) const;
    /// Sets a box's text; a text that differs sets the column's changed flag.
    void SetBox(Column column, int index, const std::string& text);
    bool Changed(Column column) const { return changed_[column]; }

    /// The question before the shown budget is left with changes, "" without
    /// changes: what changed + " have changed." + line breaks + " Do you want
    /// to save the changes?".
    std::string SaveQuestion() const;

    /// True when the column's total is no number, or equals the Currency sum
    /// of its numeric shown period boxes.
    bool MatchesTotal(Column column) const;
    /// The question asked when a column does not match its total.
    static std::string MismatchQuestion(Column column);
    /// Boxes that hold no number become "0" (Apply's first step).
    void ZeroNonNumericBoxes();
    /// Writes the total and the shown periods of both columns to the budget on
    /// screen in one transaction and clears both flags: of a stored row only
    /// the values that differ from those read, a missing row whole; a client
    /// removed meanwhile fails with "The client '<code>' no longer exists.". On the first failure
    /// everything is rolled back, the flags stay and `LastErrorMessage` is
    /// "Unable to update Client table: " + the reason. Without a budget shown
    /// (none read yet, or the one shown removed) nothing is saved.
    bool Save();

    /// "" when the column's total can be divided, else the error text.
    std::string DivideRefusal(Column column) const;
    static std::string DivideTitle(Column column);
    std::string DivideQuestion(Column column) const;
    /// Periods 1 to n-1 get total / n rounded to four decimals, period n the
    /// rest, so they add up to the total exactly. Needs DivideRefusal "".
    void Divide(Column column);
    /// The total becomes the Currency sum of the column's numeric shown
    /// periods (unchanged when the sum is beyond the Currency range).
    void Sum(Column column);
    /// Periods 1 to 13 of the column become "0"; the total stays.
    void ResetPeriods(Column column);

    // ---- Years and budgets -----------------------------------------------

    /// The year an "Add Year" answer asks for: false (nothing to add, no
    /// message) for an empty text, a text that is no number, or a year the
    /// list already holds.
    static bool YearToAdd(const std::string& typed, const std::vector<std::string>& years,
                          long& year);
    /// Adds the whole-account budget of the year (the total and n periods at
    /// 0) in one transaction. False with "Unable to update Client budget
    /// table: " + the reason (a year outside 1980 - 2099 included).
    bool AddYear(long year);
    /// Adds a zero budget of each rate code for the year, each code in one
    /// transaction; a code that fails leaves nothing, its error text is
    /// returned and the next code follows. The first code's node becomes the
    /// remembered key.
    std::vector<std::string> AddRateBudgets(const std::vector<std::string>& rateCodes, long year);
    /// Whether "Remove Resource Budget " applies to a node: not to the top
    /// node (the whole-account budget), nor without a node.
    static bool CanRemoveRateBudget(const std::string& nodeKey);
    /// Removes the node's rate code budget of all years. False (nothing
    /// removed, no text) for a node CanRemoveRateBudget refuses; False with
    /// "Unable to remove rate budget: " + the reason on failure. A budget
    /// shown of that code is shown no more (ForgetShown).
    bool RemoveRateBudget(const std::string& nodeKey);
    /// Removes every budget of the account in the year. False with "Unable
    /// to remove budget information: " + the reason. A budget shown of that
    /// year is shown no more (ForgetShown).
    bool RemoveYear(long year);

    /// The text of the last failure.
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

  private:
    std::unique_ptr<CTableClient> NewClients() const;
    /// Runs `rows` in one transaction on the connection; commits only when it
    /// returns true. A raised error becomes `error` and false.
    template <class Rows>
    bool InOneTransaction(Rows&& rows, std::string& error);
    bool AddZeroBudget(const std::string& rateCode, long year, std::string& error);
    bool Fail(const std::string& prefix, const std::string& reason);
    /// Fail with `reason`, or, where it says that a statement gave up waiting
    /// for another program's lock, the sentence that says so and `outcome`
    /// ("the budget was not saved. Save it again") + " when that program has
    /// finished.".
    bool Fail(const std::string& prefix, const CLockWaitInAll& lockWait, const std::string& reason,
              const char* outcome);
    /// The years and the nodes of ReadBudgetList, with the reason of a
    /// failed read in `error`.
    bool ListYears(std::vector<std::string>& years, std::string& error) const;
    bool ListNodes(std::vector<Node>& nodes, std::string& error) const;

    std::shared_ptr<ado::Connection> connection_;
    std::shared_ptr<CConfigSettings> settings_;
    std::string accountCode_;
    std::string accountTitle_;
    std::string rememberedKey_ = TopKey;
    long shownYear_ = 0;
    std::string shownRateCode_;
    std::array<std::array<std::string, BoxCount>, 2> boxes_;
    /// The boxes as read or last saved: Save writes only the values that differ.
    std::array<std::array<std::string, BoxCount>, 2> read_;
    std::array<bool, 2> changed_{};
    /// Whether the budget on screen was read (or saved) by this state.
    bool detailRead_ = false;
    std::string lastErrorMessage_;
};

}  // namespace tavo
