%TSKREAD  Read a model file into a FIS structure.
%   FIS = TSKREAD(FILE) reads FILE, a FIS file (name ending in .fis), a
%   TXT model file (.txt) or an FLL or FCL file (.fll, .fcl), into the FIS structure that the toolkit's readfis
%   returns for a FIS file: the fields name, type, version, andMethod,
%   orMethod, impMethod, aggMethod, defuzzMethod, input, output and rule,
%   with the names, ranges and membership functions of the file. evalfis,
%   writefis, showrule and the tsk functions take it. It reads large files
%   much faster than readfis, and leaves readfis itself alone.
%
%   A FIS file keeps what it says, its version included (1 when it has no
%   Version line). A TXT model file has no names: the result is named
%   Unnamed, its variables Input1, ..., Output1, ..., and it has version 1
%   and aggMethod 'sum' (the weighted average that the model means), with
%   subsystem's layout of rules and membership functions. An FLL or FCL
%   file gives its names, in that layout.
%
%   Errors: tsk:arguments (FILE not text, or not ending in .fis, .txt, .fll
%   or .fcl), tsk:model (a model the library cannot hold),
%   tsk:file (a file that cannot be read, or a line that does not fit the
%   format, named with its number).
%
%   Example:
%     fis = tskread(fullfile(fileparts(which('tskread')), 'greenhouse.fis'));
%     {fis.input.name}
%
%   See also tskwrite, readfis, tskrestore.
