%TSKWRITE  Write a model as a TXT model file or a FIS file.
%   TSKWRITE(MODEL, FILE) writes MODEL into FILE: a TXT model file when the
%   name ends in .txt, a FIS file when it ends in .fis (andMethod 'min' for
%   a min model, which a TXT file cannot hold), an FLL or FCL file when it
%   ends in .fll or .fcl. A file written
%   fails as a whole: an existing FILE is replaced only by a complete one.
%
%   A FIS file is one that the toolkit's readfis reads back: it keeps the
%   names of MODEL when MODEL is a FIS structure or file, has Version 2.0
%   and aggMethod 'sum', and has a membership function of its own for each
%   rule on every input. An input that a rule does not test (nomf) is
%   written as a constmf of 1, a factor of exactly 1, because readfis
%   cannot read a membership function without parameters: the file gives
%   the same outputs, firing degrees and derivatives, but its antecedent
%   parameter vector (tskparams) holds that 1 for each such input.
%
%   MODEL is read as tskeval reads it. Errors: tsk:arguments,
%   tsk:model, tsk:file (a file that cannot be written).
%
%   Example:
%     model = fullfile(fileparts(which('tskwrite')), 'greenhouse.fis');
%     file = [tempname() '.txt'];
%     tskwrite(model, file);
%     tskeval(file, [24 65 18]) - tskeval(model, [24 65 18])
%     delete(file);
%
%   See also tskread, writefis.
