/*
 * Holds the exit code table and builds the help text around it. The same table serves both
 * functions: one hands it out as a view, the other has it formatted between the usage and a
 * closing note. The codes are therefore explained in one place, but the prose around the table
 * names codes, limits and keys in plain words, and has to be kept in step by hand.
 */
#include "dbdef/usage.h"

#include <array>

namespace dbdef {
namespace {

// The entries stand in the order of their codes, 0 to 13 without a gap. The array takes its size
// from the list, so a new entry needs no count, but each one must be written as common::ExitCode
// for the type to be deduced. Neighbouring literals are joined into one string with nothing
// between them: the space at the end of a piece keeps two words apart, and no piece holds a line
// break of its own. Codes 12 and 13 belong to --show alone.
constexpr std::array kExitCodes = {
    common::ExitCode{0,
                     "The include file holds the definition. Also when the display was refused "
                     "(\"Invalid mode\" on standard output, the reason on standard error): "
                     "nothing was written then; run dbdef in a terminal of at least 80x25."},
    common::ExitCode{1,
                     "The parameter file or the database list file cannot be read, or lists "
                     "more than can be defined (the cause is on standard error): check the "
                     "parameter file's first line, and run scrscan in that work folder again."},
    common::ExitCode{2,
                     "The screen parameter file is missing, cannot be read, or lists another "
                     "number of databases than the database list file: run scrscan again, "
                     "then dbdef."},
    common::ExitCode{3,
                     "The include file cannot be created, or is one of the work files (the "
                     "cause is on standard error): name another file, in a folder that exists "
                     "and can be written."},
    common::ExitCode{4,
                     "Not started with two arguments, or a wrong option (named on standard "
                     "error): see the usage above."},
    common::ExitCode{5,
                     "A database has only memo fields: give it a field of another type on "
                     "its screens, then run scrscan and dbdef again."},
    common::ExitCode{6,
                     "Writing the include file failed (the cause is on standard error); it "
                     "is left empty: make room on its disk, or name another file."},
    common::ExitCode{7,
                     "The database list file names no database: name the databases in the "
                     "fields of the screens, then run scrscan again."},
    common::ExitCode{8,
                     "The definition was abandoned: by Y to \"not fully defined\", by a "
                     "signal, or by the end of the terminal. Run dbdef again and define every "
                     "level."},
    common::ExitCode{9,
                     "--batch: an answer of PREVIOUS was not found, or PREVIOUS is not a "
                     "whole definition (each is named on standard error): run without "
                     "--batch and answer the questions that are left."},
    common::ExitCode{10,
                     "The former definition could not be kept as NAME~ (the cause is on "
                     "standard error); the run stopped before the include file was touched: "
                     "make the include file's folder writable, or make room, and run again."},
    common::ExitCode{11,
                     "Another run is using the work folder; nothing was changed: wait for "
                     "it to end, or end it, then run again."},
    common::ExitCode{12,
                     "--show: the file holds the error text of a failed run, ending in "
                     "\"<<STOP>>\" (shown): its first line says what failed."},
    common::ExitCode{13,
                     "--show: the file cannot be read, is empty, or is not an include file "
                     "(the cause is on standard error): name the include file that dbdef "
                     "wrote."},
};

}  // namespace

// The span refers to the table itself and copies nothing. The table has static storage, so the
// view stays valid for the whole run and callers need not keep anything alive.
std::span<const common::ExitCode> ExitCodes() {
  return kExitCodes;
}

// Builds a new string on each call, in three steps whose order matters to the reader: usage, exit
// codes, closing note. The entry for code 4 sends the user to "the usage above", which holds only
// while the usage comes first.
std::string HelpText() {
  // One literal made of many pieces; each line carries its own "\n", and a piece without it would
  // run into the next. The figures here (80 columns and 25 rows, 73 characters, row 24, three
  // indexes) are plain text that doesn't follow any constant, so a change of such a limit must be
  // made here too. The terminal size also stands in the entry for code 0.
  std::string text =
      "Usage: dbdef [--from PREVIOUS] [--batch] [--no-mouse] INCLUDEFILE PARAMFILE\n"
      "       dbdef --show INCLUDE\n"
      "       dbdef --help | --version\n"
      "\n"
      "The Database Definition Screen. Arranges the databases that scrscan found in\n"
      "levels, one database a level, each with its data entry screens, the field that\n"
      "links the level above to it, a search criteria screen and up to three indexes,\n"
      "and writes the include file INCLUDEFILE for the code generator. The first line\n"
      "of PARAMFILE is the work directory, where qwd$$$$$.tmp (the database list file)\n"
      "is read; ktp$$$$$.tmp is read in the directory that file names.\n"
      "\n"
      "--from PREVIOUS starts from the answers of an earlier include file, each\n"
      "level on its own: what is found is kept and preselected, what is not is\n"
      "listed on standard error with its line in PREVIOUS. --batch (with --from)\n"
      "writes the include file without a terminal when every answer is found;\n"
      "--no-mouse (or DBDEF_NO_MOUSE=1) leaves mouse reporting off.\n"
      "--show INCLUDE prints the outline of the definition in an include file, with\n"
      "no terminal and no work files.\n"
      "\n"
      "It needs a terminal of at least 80 columns and 25 rows (/dev/tty). Keys:\n"
      "arrows, Enter and PgUp/PgDn in the menus, F1 help, F9 enter the shown level\n"
      "again, F10 end or leave a question; Alt+1 .. Alt+0 act as F1 .. F10. An index\n"
      "description is a field of 73 characters: typing in its last position ends the\n"
      "editing and keeps the text, as Enter does.\n"
      "\n"
      "Where the terminal reports the mouse, a click in a menu moves the bar and a\n"
      "click on the bar's item chooses it; a click on a key label of row 24 is that\n"
      "key; on a help page any click ends it.\n"
      "\n"
      "F10 in a question discards only that question's answer; answers completed\n"
      "before it in the step stay, all else keeps what it had: the former database,\n"
      "screens, link field or search screen (only <Exit> removes it), the index\n"
      "being chosen keeps its former fields, a description being edited its text.\n"
      "\n"
      "F10 writes the include file only when every level is fully defined: it has a\n"
      "database, at least one data entry screen, at least one index, and (from level 2\n"
      "on) the field that links the level above to it.\n"
      "\n";
  // The usage ends with an empty line, which sets the table off from it.
  text += common::ExitCodesText(kExitCodes);
  // This list of codes isn't derived from the table, so a new code that is also written into the
  // include file must be added here. The others have their reasons in the table: with 3 the file
  // can't be created or is a work file, 6 leaves it empty, and 10 and 11 stop before it is
  // touched.
  text +=
      "\nErrors 1, 2, 5, 7, 8 and 9 are written into the include file, followed by\n"
      "the line <<STOP>>. See dbdef(1).\n";
  return text;
}

}  // namespace dbdef
