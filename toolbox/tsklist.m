%TSKLIST  The rules of a TSK fuzzy model as IF-THEN text.
%   S = TSKLIST(MODEL) returns the rule listing of MODEL as one character
%   row: for each output and each of its rules, two lines,
%       IF speed is TRIMF(0;0.5;1) and load is NOMF()
%          THEN power = 1.5+2*speed-0.5*load
%   with the model's own variable names when MODEL is a FIS structure or
%   file (Input1, ..., Output1, ... for a TXT model or an empty name), and
%   every number with the fewest significant digits that give it back
%   exactly.
%
%   S = TSKLIST(MODEL, PRECISION) shows every number with PRECISION
%   significant digits (1 to 17; [] for the default).
%   S = TSKLIST(MODEL, PRECISION, INPUTS, OUTPUTS) names the inputs and
%   outputs with the cell arrays of texts INPUTS and OUTPUTS, one per
%   variable.
%
%   MODEL is read as tskeval reads it. Errors: tsk:arguments,
%   tsk:model, tsk:file.
%
%   Example:
%     model = fullfile(fileparts(which('tsklist')), 'greenhouse.fis');
%     s = tsklist(model, 3);
%     disp(s(1:200))
%
%   See also tskread, showrule.
