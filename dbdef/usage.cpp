#include "dbdef/usage.h"

namespace dbdef {

const char* const kHelpText =
    "Usage: dbdef [--from PREVIOUS] [--batch] [--no-mouse] INCLUDEFILE PARAMFILE\n"
    "       dbdef --help | --version\n"
    "\n"
    "The Database Definition Screen. Arranges the databases that scrscan found in\n"
    "levels, one database a level, each with its data entry screens, the field that\n"
    "links the level above to it, a search criteria screen and up to three indexes, and\n"
    "writes the include file INCLUDEFILE for the code generator. The first line of\n"
    "PARAMFILE is the work directory, where qwd$$$$$.tmp (the database list file) is\n"
    "read; ktp$$$$$.tmp is read in the directory that file names.\n"
    "\n"
    "--from PREVIOUS starts from the answers of an earlier include file; --batch (with\n"
    "--from) writes the include file without a terminal when every answer is found;\n"
    "--no-mouse (or DBDEF_NO_MOUSE=1) leaves mouse reporting off.\n"
    "\n"
    "It needs a terminal of at least 80 columns and 25 rows (/dev/tty). Keys: arrows,\n"
    "Enter and PgUp/PgDn in the menus, F1 help, F9 enter the shown level again, F10 end\n"
    "or leave a question; Alt+1 .. Alt+0 act as F1 .. F10. Where the terminal reports\n"
    "the mouse, a click moves the bar and a click on the bar's item chooses it; a click\n"
    "on a key label of row 24 is that key.\n"
    "\n"
    "Exit codes: 0 done, also when the display is refused (\"Invalid mode\");\n"
    "1 the parameter file or the database list file cannot be read; 2 the screen\n"
    "parameter file is missing or lists another number of databases; 3 the include\n"
    "file cannot be created; 4 not started with two arguments (or a wrong option);\n"
    "5 a database has only memo fields; 6 writing the include file failed; 7 no\n"
    "database; 8 the definition was abandoned; 9 --batch: an answer of PREVIOUS was not\n"
    "found. Errors 1, 2, 5, 7, 8 and 9 are written into the include file.\n"
    "See dbdef(1).\n";

}  // namespace dbdef
