%TSKPARAMS  The parameters of a TSK fuzzy model as a flat vector.
%   P = TSKPARAMS(MODEL, KIND) reads the parameters of the whole model:
%   KIND 'antecedents' gives the parameters of every rule's membership
%   functions, and 'consequents' the coefficients of every rule's linear
%   consequent. P is a column. The order is: the rules of output 1 in
%   their order, then those of output 2, and so on; within a rule, its
%   inputs in order, and for each the parameters of its membership function
%   (none for an input the rule does not test, nomf); or, for consequents,
%   the constant term first and then one coefficient per input.
%   Parameters are in the library's order, which is the toolkit's order for
%   every type but the Gaussians: a gaussmf gives its centre and then its
%   width sigma*sqrt(2) (the toolkit writes [sigma c]), a gauss2mf its two
%   halves that way.
%
%   P = TSKPARAMS(MODEL, KIND, OUTPUT, RULE) reads one rule: rule RULE of
%   output OUTPUT (numbers from 1, rules counted within their output).
%
%   FIS = TSKPARAMS(MODEL, P, KIND) and FIS = TSKPARAMS(MODEL, P, KIND,
%   OUTPUT, RULE) write P back, into a copy: P must hold as many values as
%   the matching read gives. The values are stored as given (nothing is
%   sorted or corrected). FIS is the changed model as a FIS structure in
%   subsystem's layout (every rule with its own membership functions), with
%   the ranges of MODEL and, when MODEL is a FIS structure or file, its
%   names. MODEL itself is not changed.
%
%   MODEL is read as tskeval reads it. Errors: tsk:arguments
%   (KIND not one of the two words, OUTPUT or RULE out of range, P of the
%   wrong length), tsk:model, tsk:file.
%
%   Example:
%     model = fullfile(fileparts(which('tskparams')), 'greenhouse.fis');
%     c = tskparams(model, 'consequents', 1, 2)'
%     fis = tskparams(model, [0 c(2:end)], 'consequents', 1, 2);
%     tskparams(fis, 'consequents', 1, 2)'
%
%   See also tskeval, tskread.
