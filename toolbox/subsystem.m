%SUBSYSTEM  Keep the selected rules of a TSK fuzzy model.
%   FIS = SUBSYSTEM(MODEL, OUTPUTS, RULES) reads a first-order Takagi-Sugeno-
%   Kang (sugeno) model with one or more outputs, keeps only the rules that
%   OUTPUTS and RULES select, and returns the reduced model as a FIS
%   structure.
%
%   MODEL    A FIS structure (type 'sugeno', andMethod 'prod', defuzzMethod
%            'wtaver', every rule of weight 1 and connection 1 (AND), at
%            most one output named in each rule's consequent); or the name
%            of a FIS file, any name whose last three characters are fis in
%            any letter case, which is read with readfis; or the name of a
%            TXT model file (last three characters txt), the library's own
%            plain-text model format. A name is used as given, relative to
%            the current folder, and must be shorter than 256 characters.
%            (GNU Octave's readfis opens a name that does not end in .fis,
%            in lower case, with .fis appended.) In MATLAB R2018b and
%            later a FIS is an object (sugfis, mamfis and their type-2
%            classes), and readfis returns one: MODEL may be such an
%            object, given or returned by readfis, which is first turned
%            into the structure of earlier releases with its
%            convertToStruct; an object whose conversion fails is refused
%            as a file that readfis cannot read.
%            Input membership function types, in any letter case: nomf
%            (the input is not tested), bellmf, constmf, gaussmf, gauss2mf,
%            pimf, psigmf, smf, sigmf, sig2mf, trapmf, trap2mf, trimf and
%            zmf, each with exactly its number of params. Consequent types:
%            linear ([a1 ... an a0]); any other type is a constant, its
%            first param. Rule indices are whole numbers; a consequent index
%            is 0 or names an output MF.
%            A model written with the toolboxes' other forms (gbellmf,
%            dsigmf, antecedent 0, a rule weight, a rule naming several
%            outputs, zero-padded params) is read after tsknormalize:
%            FIS = SUBSYSTEM(TSKNORMALIZE(MODEL), OUTPUTS, RULES).
%   OUTPUTS  A vector of 1-based output numbers, of any real numeric class
%            or logical, full or sparse; at most 2097152 of them.
%   RULES    A vector of the same shape as OUTPUTS (both rows or both
%            columns of the same length, or both scalars). Pair k selects
%            rule RULES(k) of output OUTPUTS(k), counting the rules of that
%            output in the order in which they stand in the model. Numbers
%            are truncated toward zero (2.7 selects rule 2). Every output of
%            the model must keep at least one rule; a pair given twice keeps
%            two copies of its rule.
%
%   FIS      The reduced model: a 1-by-1 structure with the ten fields name,
%            type, andMethod, orMethod, defuzzMethod, impMethod, aggMethod,
%            input, output and rule. It has the inputs and outputs of MODEL
%            and the selected rules, those of output 1 first, then those of
%            output 2, and so on, each output's rules in the order of the
%            pairs. Every input and output has the range [-100 100]. Every
%            rule has a membership function of its own on every input
%            (named R2-In1-Out3 for rule 2 of output 3 on input 1, type in
%            lower case); an input that the rule does not test has type
%            nomf with empty params. Consequents are of type linear with
%            params [a1 ... an a0]. Gaussian widths are in the toolkit's
%            convention ([sigma c]). FIS is a structure also in MATLAB
%            R2018b and later, whose toolbox works with objects: there
%            FIS = convertfis(FIS) turns it back into an object.
%
%   Using the result with the Fuzzy Logic Toolbox functions:
%   - evalfis and showrule accept FIS. Keep this folder on the path: it
%     holds the membership functions nomf, bellmf, constmf, sig2mf and
%     trap2mf, which the toolbox calls by their type names.
%   - FIS has aggMethod 'max'. GNU Octave's fuzzy-logic-toolkit evaluates a
%     sugeno model with 'max' by merging the rules whose consequent values
%     are equal at the point, so its evalfis then differs from the weighted
%     average of all rules. Set FIS.aggMethod = 'sum' before evalfis to get
%     the weighted average.
%   - evalfis refuses inputs outside an input's range. Set the ranges you
%     need, for instance FIS.input(1).range = [0 40].
%   - writefis wants a version field: FIS.version = 2.0. The toolkit's
%     readfis refuses a membership function with an empty parameter list,
%     so a file written from a model with nomf inputs cannot be read back
%     with readfis; keep such models as structures.
%   - evalfis fails (an index out of bound) at a point where no rule of
%     an output fires, which a model of few rules meets more often; the
%     library's own evaluation (tsk eval) gives 0 for such an output.
%   - These notes hold for GNU Octave's fuzzy-logic-toolkit 0.4.6 (Debian
%     12) and 0.6.2 alike. 0.6.2 adds the membership functions linsmf and
%     linzmf; subsystem reads neither ("Membership function was not
%     identified."). 0.4.6 prints "Type 'help evalfis' for more
%     information." before the errors of evalfis, showrule and writefis.
%
%   Errors. subsystem raises no error: it prints a report and returns
%   without a result (called as FIS = SUBSYSTEM(...), Octave then reports
%   that the value on the right hand side is undefined).
%   Lines that explain the fault (from the FIS checks, readfis or a rule
%   index check) come first; the report comes last, in the form
%       ??? Error using ==> subsystem.cpp
%       MESSAGE
%   The messages:
%   "Error in number of arguments. of in, see the help."
%       subsystem takes exactly three arguments.
%   "Error in number of arguments. of out, see the help."
%       subsystem returns one result; it was asked for more.
%   "Empty and NaN matrices are not valid inputs arguments."
%       An argument is empty, or its first element is NaN.
%   "Error in inputs arguments The sizes of Outputs and Rules must be the
%    same, see the help."
%       OUTPUTS and RULES differ in their numbers of rows or columns.
%   "Error in inputs arguments, see the help."
%       OUTPUTS and RULES are matrices, not vectors; or they hold more
%       pairs than any model can keep, and "Too many pairs of indices: at
%       most 2097152 rules can be kept." is printed first.
%   "Error reading model."
%       MODEL could not be read: a structure that is not an accepted FIS
%       (the lines before say which check failed), a file that readfis or
%       the TXT reader cannot read, a name that does not end in fis or txt,
%       or an argument of another class. For a FIS file, what readfis
%       printed comes first; in GNU Octave the text of the error that
%       readfis raised is not shown.
%   "Error in inputs arguments, see the help.
%    At least, 1 rule for each output is needed.
%    Check indices."
%       Some output of the model has no selected rule, or a number in
%       OUTPUTS or RULES names no output or no rule of the model. For a
%       rule number out of range "Rule limit exceeded." is printed first.
%   "Error writing FIS."
%       The reduced model could not be written into the result.
%   When memory runs out during a step, "Not enough memory for this call."
%   comes first and the step's report follows ("Error reading model.",
%   the rule-count report or "Error writing FIS.").
%
%   Example:
%       fis = subsystem('greenhouse.fis', [1 1 2 2], [1 4 2 5]);
%       showrule(fis)
%       fis.aggMethod = 'sum';
%       evalfis([22 70 10], fis)
%
%   subsistema is the same function with the Spanish texts of its reports.
%
%   See also subsistema, tsknormalize, readfis, evalfis, showrule.

% subsystem is a MEX function; this file holds its help text.
