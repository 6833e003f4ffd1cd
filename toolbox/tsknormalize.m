%TSKNORMALIZE  Rewrite a FIS structure into the form subsystem reads.
%   FIS = TSKNORMALIZE(MODEL) returns a copy of the FIS structure MODEL (or
%   of the structure readfis makes of the FIS file named MODEL) in which
%   what the fuzzy toolboxes write for a first-order Sugeno model is
%   rewritten into the form that subsystem and the library read. MODEL
%   itself is not changed. Each change prints one warning (identifier
%   tsknormalize:changed); FIS evaluates with evalfis as MODEL does.
%
%   The changes:
%   - an antecedent 0 (the rule does not test the input) names a new MF of
%     type nomf, named 'unused', added to that input;
%   - type gbellmf becomes bellmf (the same function and params);
%   - type dsigmf becomes sig2mf (the difference of the two sigmoids) when
%     the difference is not negative anywhere in the input's range, where
%     the toolkit's dsigmf, cut at 0, is the same function;
%   - psigmf and the other types the library has are kept as they are;
%   - params padded with zeros beyond the type's number ([a b c 0] for a
%     trimf) are cut to that number;
%   - a rule that names several outputs becomes one rule per output, with
%     the same antecedent, in its place (later rules move up);
%   - a rule weight w other than 1 becomes a new MF of type constmf, named
%     'weight', with params [w], on the first input the rule does not test:
%     the firing degree is multiplied by w either way;
%   - an OR rule (connection other than 1) that tests one input becomes an
%     AND rule when orMethod is max, sum, algebraic_sum, bounded_sum,
%     einstein_sum or hamacher_sum: each gives that input's degree back;
%   - andMethod 'algebraic_product' becomes 'prod'; an impMethod other than
%     'prod' becomes 'prod', as a Sugeno model's evaluation does not use it.
%   aggMethod, orMethod and defuzzMethod are kept.
%
%   It raises an error, with one line naming the construct, the rule and
%   the input or output, for what cannot be represented exactly: a NOT
%   antecedent or consequent (a negative index), a hedge (an index such as
%   1.2), an OR rule that tests two or more inputs or none, or tests one
%   under another orMethod, a weight on a rule that tests every input (or
%   not finite), an andMethod other than prod, a Mamdani model, a fuzzylite
%   function term, a consequent type other than linear and constant, and a
%   dsigmf that is negative within the input's range.
%   Anything else it leaves as it is, for subsystem to report.
%
%   Example:
%       fis = tsknormalize('anfis_model.fis');
%       reduced = subsystem(fis, [1 1], [2 3]);
%
%   See also subsystem, readfis, evalfis.

% tsknormalize is a MEX function; this file holds its help text.
