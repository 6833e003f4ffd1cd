%TSKFIRING  Firing degrees of one output's rules, with their gradients.
%   W = TSKFIRING(MODEL, OUTPUT, X) returns, for each rule of output OUTPUT
%   (a number from 1) in the order of the model, its firing degree at the
%   point X (one value per input): the product of its membership degrees,
%   an input the rule does not test (nomf) left out. W is a column with
%   one value per rule.
%
%   [W, DW] = TSKFIRING(MODEL, OUTPUT, X) also returns the gradient of each
%   degree with respect to the inputs: DW(r, j) is the derivative of W(r)
%   with respect to input j (0 for an input the rule does not test).
%
%   MODEL is read as tskeval reads it. Errors: tsk:arguments (for
%   instance OUTPUT not an output of the model, or X of the wrong length),
%   tsk:model, tsk:file.
%
%   Example:
%     model = fullfile(fileparts(which('tskfiring')), 'greenhouse.txt');
%     [w, dw] = tskfiring(model, 1, [24 65 18]);
%     [w, dw]
%
%   See also tskeval, tsklinearize.
