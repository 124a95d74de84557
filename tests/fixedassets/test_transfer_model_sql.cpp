// The transfer rule against a small reference model, on the real database:
// random sequences (fixed seed) of notes typed with their lines, lines
// changed and deleted, notes re-dated and deleted, transfer imports and
// corrections of a place on the card, on three assets. After every step each
// asset's five place fields must equal the model's:
//  * a line moves a field when its destination is filled and differs from
//    its source;
//  * a field is the destination of the asset's latest line left that moves
//    it (the note's day, then the order the notes were entered), or else the
//    asset's entry place;
//  * a correction typed on the card while no line moves the field corrects
//    the entry place; typed while lines move it, it stands until a line that
//    moves that field is written or removed.
// On a mismatch the test shrinks the sequence to the shortest one that still
// fails and prints it.
#include "db_suite_test.h"
#include "pg_session.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using kvo::test::Param;
using kvo::test::PgSession;

namespace {

// The index f means the same field everywhere: in kField, in kPool, in a Place and in the column
// lists written out in reset(), run() and dbPlace(). A new or moved field has to change in all of
// them together.
constexpr int kFields = 5;
const char* const kField[kFields] = {"cod_locm", "respons_tav", "com_int", "loc_chelt_postcalc", "eu_punct_lucru"};
// Values that exist in the demo's master data (the import checks them).
const std::vector<std::string> kPool[kFields] = {
    {"A1", "B1", "C1"},
    {"Ionescu Ion", "Popescu Maria", "Georgescu Dan"},
    {"CMD-2025-001", "CMD-2025-002", "REZ-001"},
    {"Administratie", "Vanzari", "Productie"},
    {"Sediu Bucuresti", "Punct lucru Cluj"},
};
// reset() repeats these numbers in its DELETE, so change both together. Elsewhere an asset is
// passed as its index here, 0 to 2, not as its number.
const int kAssets[] = {711, 712, 713};
constexpr int kAssetCount = 3;

using Place = std::array<std::string, kFields>;  // "" = empty (null)

// With source A1, a destination B1 moves the field; an empty destination or A1 again does not. An
// empty source with a filled destination counts as a move.
bool moves(const std::string& src, const std::string& dst) { return !dst.empty() && dst != src; }

// One asset's part of a note: all five sources and destinations, though only some of the fields
// may move.
struct Line {
    int asset = 0;  // index into kAssets
    Place src, dst;
};

// A new kind needs its branch in describe(), Model::apply() and TransferModel::run(), and a roll
// in Generator::next().
enum class Kind { AddNote, EditLine, DeleteLine, Redate, DeleteNote, Import, Card };

// One step, with everything it needs: it replays the same whatever steps
// were dropped before it (a step on a note that is not there does nothing).
struct Op {
    // The kind decides which members count. EditLine uses nr, asset, field and value, DeleteLine
    // only nr and asset, and Card uses asset, field and value without a note.
    Kind kind = Kind::AddNote;
    std::string nr;
    int day = 1;
    std::vector<Line> lines;  // AddNote; Import: dst only ("" = unchanged)
    int asset = 0;
    int field = 0;
    std::string value;

    // The text of one step in the failure report, detailed enough to repeat it by hand. An empty
    // place prints as "-".
    std::string describe() const {
        std::ostringstream o;
        auto place = [](const Place& p) {
            std::string s;
            for (int f = 0; f < kFields; ++f) s += (f ? "|" : "") + (p[f].empty() ? std::string("-") : p[f]);
            return s;
        };
        switch (kind) {
        case Kind::AddNote:
            o << "note " << nr << " of day " << day << ":";
            for (const Line& l : lines) o << " [" << kAssets[l.asset] << " " << place(l.src) << " -> " << place(l.dst) << "]";
            break;
        case Kind::Import:
            o << "import of note " << nr << " day " << day << ":";
            for (const Line& l : lines) o << " [" << kAssets[l.asset] << " -> " << place(l.dst) << "]";
            break;
        case Kind::EditLine:
            o << "note " << nr << ", line of " << kAssets[asset] << ": " << kField[field] << "_dest = '" << value << "'";
            break;
        case Kind::DeleteLine: o << "note " << nr << ": line of " << kAssets[asset] << " deleted"; break;
        case Kind::Redate: o << "note " << nr << " re-dated to day " << day; break;
        case Kind::DeleteNote: o << "note " << nr << " deleted"; break;
        case Kind::Card: o << "card of " << kAssets[asset] << ": " << kField[field] << " = '" << value << "'"; break;
        }
        return o.str();
    }
};

// The reference model.
struct Model {
    // The day can change later but entry stays as given, so a re-dated note keeps its rank among
    // the notes of its new day. The map by asset allows one line per asset in a note.
    struct Note {
        int day = 1;
        long entry = 0;
        std::map<int, Line> lines;  // by asset
    };
    std::map<std::string, Note> notes;
    // Where each asset stands when no line moves it: first the start places, later changed by card
    // corrections.
    std::array<Place, kAssetCount> entry{};
    // The optional separates "no correction" from a correction to an empty value: a set optional
    // holding "" means the field was emptied on the card and must read as empty.
    std::array<std::array<std::optional<std::string>, kFields>, kAssetCount> card{};
    // Counts typed and imported notes alike and never goes down, so deleting a note does not free
    // its rank.
    long entries = 0;

    explicit Model(const std::array<Place, kAssetCount>& start) : entry(start) {}

    // The latest line left that moves (a, f), if any.
    const Line* latest(int a, int f) const {
        // Compares pairs of day and entry, so the day decides first: a note of day 4 entered
        // second beats one of day 3 entered fifth. Within one day the later entry wins. The
        // starting key (-1, -1) is below any real note. The pointer returned leads into notes and
        // holds only until that line is erased.
        const Line* best = nullptr;
        std::pair<int, long> key{-1, -1};
        for (const auto& [nr, n] : notes) {
            auto it = n.lines.find(a);
            if (it == n.lines.end() || !moves(it->second.src[f], it->second.dst[f])) continue;
            if (std::make_pair(n.day, n.entry) > key) {
                key = {n.day, n.entry};
                best = &it->second;
            }
        }
        return best;
    }
    std::string field(int a, int f) const {
        // The order of the three sources is the rule itself: a standing correction hides the
        // lines, and the lines hide the entry place.
        if (card[a][f]) return *card[a][f];
        if (const Line* l = latest(a, f)) return l->dst[f];
        return entry[a][f];
    }
    Place place(int a) const {
        Place p;
        for (int f = 0; f < kFields; ++f) p[f] = field(a, f);
        return p;
    }
    // A line written or removed: the card's corrections of the fields it moves go.
    void touch(const Line& l) {
        // Judged field by field: a line that moves only com_int leaves a correction of cod_locm
        // standing. Callers must pass the line as it is at that moment, so a removed line is
        // touched before it is erased.
        for (int f = 0; f < kFields; ++f)
            if (moves(l.src[f], l.dst[f])) card[l.asset][f].reset();
    }

    void apply(const Op& op) {
        switch (op.kind) {
        case Kind::AddNote: {
            Note& n = notes[op.nr];
            n.day = op.day;
            n.entry = ++entries;
            for (const Line& l : op.lines) {
                n.lines[l.asset] = l;
                touch(l);
            }
            break;
        }
        case Kind::Import: {
            // The note is built aside and stored last, so place() gives each line the asset's
            // position before this import as its source.
            Note n;
            n.day = op.day;
            n.entry = ++entries;
            std::vector<Line> written;
            for (const Line& given : op.lines) {
                Line l;
                l.asset = given.asset;
                l.src = place(l.asset);
                // An empty destination in the import means unchanged, so it takes the source's
                // value and moves() sees no move.
                for (int f = 0; f < kFields; ++f) l.dst[f] = given.dst[f].empty() ? l.src[f] : given.dst[f];
                written.push_back(l);
            }
            for (const Line& l : written) {
                n.lines[l.asset] = l;
                touch(l);
            }
            notes[op.nr] = n;
            break;
        }
        case Kind::EditLine: {
            auto n = notes.find(op.nr);
            // A missing note or line is passed over in silence, just as the UPDATE or DELETE in
            // run() then matches no row. Shrinking depends on this, since it may drop the step
            // that added the note.
            if (n == notes.end()) break;
            auto l = n->second.lines.find(op.asset);
            if (l == n->second.lines.end()) break;
            // Touched before and after the change, because either form may move the field. Going
            // from A1 -> B1 to an empty destination, only the old form moves it; going from empty
            // to C1, only the new one does. The line's other moved fields lose their corrections
            // too.
            touch(l->second);
            l->second.dst[op.field] = op.value;
            touch(l->second);
            break;
        }
        case Kind::DeleteLine: {
            auto n = notes.find(op.nr);
            if (n == notes.end()) break;
            auto l = n->second.lines.find(op.asset);
            if (l == n->second.lines.end()) break;
            // Before the erase, because touch() reads the line.
            touch(l->second);
            n->second.lines.erase(l);
            break;
        }
        case Kind::Redate: {
            auto n = notes.find(op.nr);
            // Re-dating to the same day changes nothing, so the corrections on the card stay.
            if (n == notes.end() || n->second.day == op.day) break;
            n->second.day = op.day;
            // A new day can change which line is the latest, so it counts as writing every line of
            // the note again.
            for (const auto& [a, l] : n->second.lines) touch(l);
            break;
        }
        case Kind::DeleteNote: {
            auto n = notes.find(op.nr);
            if (n == notes.end()) break;
            for (const auto& [a, l] : n->second.lines) touch(l);
            notes.erase(n);
            break;
        }
        case Kind::Card: {
            // The same step on the card means two things. If some line moves the field, the value
            // is laid over the lines and the entry place stays; if none does, the entry place
            // itself is corrected.
            if (latest(op.asset, op.field))
                card[op.asset][op.field] = op.value;
            else {
                entry[op.asset][op.field] = op.value;
                // field() asks card first, so a correction left there would hide the new entry
                // place.
                card[op.asset][op.field].reset();
            }
            break;
        }
        }
    }
};

// The model writes an empty field as "", the database as null; this converts on the way in, and
// dbPlace() counts on a null coming back as "".
Param orNull(const std::string& s) { return s.empty() ? Param() : Param(s); }
// Day 3 gives "2031-01-03". The day must stay within January, 1 to 31; the generator uses 1 to 6.
std::string dayText(int day) { return "2031-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day); }

class TransferModel : public kvo::test::DbSuiteTest {
protected:
    // All steps of a test go through this one session. The import needs that, because its temp
    // table and its transaction exist only in the session that opened them.
    void SetUp() override { db = std::make_unique<PgSession>(dbs->conninfo(dbs->company())); }

    // The assets as they entered, no note of theirs.
    void reset(const std::array<Place, kAssetCount>& start) {
        // Removes every note of this type in the database, not just those on the three assets. The
        // notes go before the assets they refer to.
        db->exec("DELETE FROM doc WHERE tip_doc = 'BT_Tav'");
        db->exec("DELETE FROM tavur WHERE nr_inv IN (711, 712, 713)");
        for (int a = 0; a < kAssetCount; ++a) {
            std::vector<Param> p = {std::to_string(kAssets[a])};
            // $1 is the asset's number and $2 to $6 are its places in the order of kField, which
            // the column list must follow.
            for (int f = 0; f < kFields; ++f) p.push_back(orNull(start[a][f]));
            db->exec("INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni,"
                     " data_sf_amortizare, val_initiala, stare_tav, sursa_tav, tara, cod_locm, respons_tav,"
                     " com_int, loc_chelt_postcalc, eu_punct_lucru)"
                     " VALUES ($1::numeric, 'Utilaj ' || $1, '2.1.24', '2', '2024-01-10', 96, '2032-01-10', 1000.00,"
                     " 'Activ', 'Achizitie', 'RO', $2, $3, $4, $5, $6)",
                     p);
        }
    }

    // The same step as Model::apply(), done in plain SQL. Nothing here works out where an asset
    // should end up; that is left to the database, so the two sides stay independent.
    void run(const Op& op) {
        switch (op.kind) {
        case Kind::AddNote: {
            db->exec("INSERT INTO doc (data_doc, tip_doc, nr_doc, emitent, operator)"
                     " VALUES ($1::date, 'BT_Tav', $2, 'KVO', 'KVO')",
                     {dayText(op.day), op.nr});
            // The columns go in pairs, source then destination, in the order of kField, because
            // the loop below binds them that way.
            std::string sql =
                "INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest,"
                " respons_tav_sursa, respons_tav_dest, com_int_sursa, com_int_dest, loc_chelt_postcalc_sursa,"
                " loc_chelt_postcalc_dest, eu_punct_lucru_sursa, eu_punct_lucru_dest) VALUES ";
            // $1 and $2 are shared by all lines, and each line then adds ten parameters: $3 to $12
            // for the first, $13 to $22 for the second. The placeholder is numbered from the size
            // of p right after each push, so push and text must stay together.
            std::vector<Param> p = {dayText(op.day), op.nr};
            for (size_t i = 0; i < op.lines.size(); ++i) {
                const Line& l = op.lines[i];
                sql += i ? ", " : "";
                sql += "($1::date, 'BT_Tav', $2, " + std::to_string(kAssets[l.asset]);
                for (int f = 0; f < kFields; ++f) {
                    p.push_back(orNull(l.src[f]));
                    sql += ", $" + std::to_string(p.size());
                    p.push_back(orNull(l.dst[f]));
                    sql += ", $" + std::to_string(p.size());
                }
                sql += ")";
            }
            db->exec(sql, p);  // one statement for all the note's lines
            break;
        }
        case Kind::Import: {
            // The table is dropped at commit, so without an open transaction it would be gone as
            // soon as the CREATE finished.
            db->exec("BEGIN");
            db->exec("CREATE TEMP TABLE tmpimporttransfer (rand text) ON COMMIT DROP");
            for (const Line& l : op.lines) {
                // One text row per line: day, note number, asset number and five destinations,
                // each followed by a tab, the last one too. An empty destination leaves two tabs
                // side by side. No source is passed, so the import has to find it, as the model
                // does with place().
                std::string rand = dayText(op.day) + "\t" + op.nr + "\t" + std::to_string(kAssets[l.asset]);
                for (int f = 0; f < kFields; ++f) rand += "\t" + l.dst[f];
                db->exec("INSERT INTO tmpimporttransfer VALUES ($1)", {rand + "\t"});
            }
            db->exec("SELECT o_import_transfer_tavur('KVO')");
            db->exec("COMMIT");
            break;
        }
        case Kind::EditLine:
            // A column name cannot be a bound parameter, so it is joined in from the fixed kField
            // table; the values stay bound.
            db->exec("UPDATE doc_bt_tav SET " + std::string(kField[op.field]) +
                         "_dest = $1 WHERE tip_doc = 'BT_Tav' AND nr_doc = $2 AND nr_inv = $3::numeric",
                     {orNull(op.value), op.nr, std::to_string(kAssets[op.asset])});
            break;
        case Kind::DeleteLine:
            db->exec("DELETE FROM doc_bt_tav WHERE tip_doc = 'BT_Tav' AND nr_doc = $1 AND nr_inv = $2::numeric",
                     {op.nr, std::to_string(kAssets[op.asset])});
            break;
        case Kind::Redate:
            // Only the note's row in doc gets the new day here; no statement is sent for its
            // lines.
            db->exec("UPDATE doc SET data_doc = $1::date WHERE tip_doc = 'BT_Tav' AND nr_doc = $2", {dayText(op.day), op.nr});
            break;
        case Kind::DeleteNote: db->exec("DELETE FROM doc WHERE tip_doc = 'BT_Tav' AND nr_doc = $1", {op.nr}); break;
        case Kind::Card:
            // Sends the same UPDATE whether or not a line moves the field, so telling the two
            // kinds of correction apart is up to the database.
            db->exec("UPDATE tavur SET " + std::string(kField[op.field]) + " = $1 WHERE nr_inv = $2::numeric",
                     {orNull(op.value), std::to_string(kAssets[op.asset])});
            break;
        }
    }

    Place dbPlace(int a) {
        // The columns are read by position, so they must stay in the order of kField.
        const auto r = db->query("SELECT cod_locm, respons_tav, com_int, loc_chelt_postcalc, eu_punct_lucru FROM tavur"
                                 " WHERE nr_inv = $1::numeric",
                                 {std::to_string(kAssets[a])});
        Place p;
        for (int f = 0; f < kFields; ++f) p[f] = r.at(0).at(static_cast<size_t>(f));
        return p;
    }

    // Replays ops from the start; the number of the first step after which
    // an asset differs from the model (-1: none), and what differs.
    int replay(const std::array<Place, kAssetCount>& start, const std::vector<Op>& ops, std::string* what = nullptr) {
        // Each replay starts from the same assets and a fresh model, so its result depends only on
        // start and ops.
        reset(start);
        Model m(start);
        for (size_t i = 0; i < ops.size(); ++i) {
            run(ops[i]);
            m.apply(ops[i]);
            // All three assets are compared after each step, not just the one it names, so a
            // change that spills over to another asset is caught at once.
            for (int a = 0; a < kAssetCount; ++a) {
                const Place want = m.place(a), got = dbPlace(a);
                for (int f = 0; f < kFields; ++f) {
                    if (want[f] == got[f]) continue;
                    if (what)
                        *what = "asset " + std::to_string(kAssets[a]) + " " + kField[f] + ": database '" + got[f] +
                                "', model '" + want[f] + "'";
                    return static_cast<int>(i);
                }
            }
        }
        return -1;
    }

    std::unique_ptr<PgSession> db;
};

// A random sequence of steps on the model's notes.
struct Generator {
    // One stream of numbers serves all the sequences, so one more or one fewer draw anywhere
    // changes everything after it. The distributions are not fixed by the C++ standard, so a seed
    // repeats its steps only with the same standard library.
    std::mt19937 rng;
    // Not reset between sequences, so a note number never comes twice, not even after its note was
    // deleted.
    int notes = 0;
    explicit Generator(unsigned seed) : rng(seed) {}

    // Gives 0 to n - 1. n must be at least 1, so lists are checked for being empty before picking
    // from them.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool chance(int percent) { return pick(100) < percent; }
    std::string value(int f) { return kPool[f][static_cast<size_t>(pick(static_cast<int>(kPool[f].size())))]; }

    Place startPlace() {
        Place p;
        // Only field 1, respons_tav, may start empty, in about one case in five; the other four
        // always get a value.
        for (int f = 0; f < kFields; ++f) p[f] = f == 1 && chance(20) ? std::string() : value(f);
        return p;
    }

    // Reads the model but does not change it. The caller must apply the step before asking for the
    // next one, or the choice of living notes falls behind.
    Op next(const Model& m, const std::string& prefix) {
        std::vector<std::string> alive;
        for (const auto& [nr, n] : m.notes) alive.push_back(nr);
        // Out of 100 rolls about 30 add a note, 15 edit a line, 10 delete one, 15 re-date, 12
        // delete a note and 18 correct a card. With no note alive every roll adds one.
        const int roll = pick(100);
        Op op;
        if (alive.empty() || roll < 30) {
            const bool import = chance(30);
            op.kind = import ? Kind::Import : Kind::AddNote;
            op.nr = prefix + std::to_string(++notes);
            op.day = 1 + pick(6);
            // The assets are taken in a row from first, wrapping round: first 2 and count 2 give
            // indexes 2 and 0. As count is at most 3, no asset comes twice in a note.
            const int first = pick(kAssetCount);
            const int count = 1 + pick(kAssetCount);
            for (int k = 0; k < count; ++k) {
                Line l;
                l.asset = (first + k) % kAssetCount;
                const Place cur = m.place(l.asset);
                bool any = false;
                for (int f = 0; f < kFields; ++f) {
                    // the source as the screen fills it, sometimes another one
                    l.src[f] = import ? std::string() : (chance(85) ? cur[f] : value(f));
                    // 45 in 100 leave the field out, 15 repeat the place it is already at, and 40
                    // draw from the pool, which may also hit the same place. Both forms of "no
                    // move" are thus tried.
                    const int d = pick(100);
                    if (d < 45) l.dst[f].clear();                          // not moved
                    else if (d < 60) l.dst[f] = import ? cur[f] : l.src[f];  // the same place again
                    else l.dst[f] = value(f);
                    any = any || !l.dst[f].empty();
                }
                if (import && !any) l.dst[0] = value(0);  // the import wants a destination
                op.lines.push_back(l);
            }
            return op;
        }
        op.nr = alive[static_cast<size_t>(pick(static_cast<int>(alive.size())))];
        const Model::Note& n = m.notes.at(op.nr);
        // A note whose lines were all deleted stays alive. A roll of 30 to 54 on such a note falls
        // through to re-dating.
        if (roll < 45 && !n.lines.empty()) {
            auto it = n.lines.begin();
            std::advance(it, pick(static_cast<int>(n.lines.size())));
            op.kind = Kind::EditLine;
            op.asset = it->first;
            op.field = pick(kFields);
            const int d = pick(3);
            // One third each: the destination is cleared, set back to the source, or drawn from
            // the pool. The first two turn a moving line into one that does not move the field.
            op.value = d == 0 ? std::string() : d == 1 ? it->second.src[op.field] : value(op.field);
        } else if (roll < 55 && !n.lines.empty()) {
            auto it = n.lines.begin();
            std::advance(it, pick(static_cast<int>(n.lines.size())));
            op.kind = Kind::DeleteLine;
            op.asset = it->first;
        } else if (roll < 70) {
            op.kind = Kind::Redate;
            op.day = 1 + pick(6);
            // Makes sure the day really changes and stays within 1 to 6: 3 becomes 4, and 6
            // becomes 1.
            if (op.day == n.day) op.day = op.day % 6 + 1;
        } else if (roll < 82) {
            op.kind = Kind::DeleteNote;
        } else {
            op.kind = Kind::Card;
            // The asset is drawn freely, with or without lines, so both meanings of a card
            // correction come up. The note number drawn above is not used by this kind.
            op.asset = pick(kAssetCount);
            op.field = pick(kFields);
            op.value = op.field == 1 && chance(15) ? std::string() : value(op.field);
        }
        return op;
    }
};

}  // namespace

TEST_F(TransferModel, EveryStepLeavesTheAssetsWhereTheModelPutsThem) {
    constexpr unsigned kSeed = 20260053;
    constexpr int kSequences = 120, kSteps = 25;  // 3,000 steps
    Generator gen(kSeed);
    for (int s = 0; s < kSequences; ++s) {
        std::array<Place, kAssetCount> start;
        for (Place& p : start) p = gen.startPlace();
        // Database and model must start from the same places, otherwise the first comparison would
        // already fail.
        reset(start);
        Model m(start);
        std::vector<Op> ops;
        std::string what;
        int failed = -1;
        for (int i = 0; i < kSteps && failed < 0; ++i) {
            // The step is generated from the model as it stands before it, then carried out on
            // both sides. The prefix carries the sequence number, as in "M7-", so a note in the
            // report shows where it came from.
            ops.push_back(gen.next(m, "M" + std::to_string(s) + "-"));
            run(ops.back());
            m.apply(ops.back());
            for (int a = 0; a < kAssetCount && failed < 0; ++a)
                if (dbPlace(a) != m.place(a)) failed = i;
        }
        if (failed < 0) continue;
        // The shortest sequence that still fails: drop steps one at a time
        // while the rest keeps failing.
        bool dropped = true;
        // Each success leaves at least one step fewer, so the loop ends. It starts again from the
        // first step every time, because a step needed before may be droppable now, and stops when
        // no single step can be left out.
        while (dropped) {
            dropped = false;
            for (size_t i = 0; i < ops.size(); ++i) {
                std::vector<Op> fewer = ops;
                fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
                const int at = replay(start, fewer);
                if (at >= 0) {
                    // Steps after the first mismatch add nothing: failing at index 4 keeps five
                    // steps. Any mismatch counts here, even on another asset or field than the
                    // first one found.
                    fewer.resize(static_cast<size_t>(at) + 1);
                    ops = fewer;
                    dropped = true;
                    break;
                }
            }
        }
        // Replayed once more to get the text of the difference, which the replays above did not
        // ask for. The index counts from 0, so the report adds 1 to match its numbered list.
        const int at = replay(start, ops, &what);
        std::ostringstream o;
        o << "sequence " << s << " of seed " << kSeed << " fails after step " << at + 1 << ": " << what << "\n";
        for (int a = 0; a < kAssetCount; ++a) {
            o << "  asset " << kAssets[a] << " entered at";
            for (int f = 0; f < kFields; ++f) o << " " << (start[a][f].empty() ? "-" : start[a][f]);
            o << "\n";
        }
        for (size_t i = 0; i < ops.size(); ++i) o << "  " << i + 1 << ". " << ops[i].describe() << "\n";
        // FAIL() leaves the test, so only the first failing sequence is shrunk and reported.
        FAIL() << o.str();
    }
}
