## tsknormalize on the fixtures of tests/data/import, one construct each and
## one that mixes them: the warnings it prints, and the library's evaluation
## of the result against the toolkit's evalfis on the file as written
## (aggMethod sum). Then each refusal, with the line that names its construct.

%!function d = fixture(name)
%!  d = fullfile(getenv('TSK_SOURCE_DIR'), 'tests', 'data', 'import', [name '.fis']);
%!endfunction

%!function [fis, lines] = normalized(model)
%!  ## the result and the warnings, one line each, without Octave's call trace
%!  state = warning('query', 'backtrace');
%!  warning('off', 'backtrace');
%!  text = evalc('fis = tsknormalize(model);');
%!  warning(state.state, 'backtrace');
%!  lines = strsplit(strtrim(text), "\n");
%!  if isempty(text)
%!    lines = {};
%!  end
%!endfunction

%!function x = points(fis, n)
%!  rand('state', 7);
%!  lo = arrayfun(@(v) v.range(1), fis.input);
%!  hi = arrayfun(@(v) v.range(2), fis.input);
%!  x = lo + rand(n, numel(lo)) .* (hi - lo);
%!endfunction

%!function check_evaluation(name, original, fis)
%!  ## the library on the normalised model, and evalfis on it, against
%!  ## evalfis on the original
%!  original.aggMethod = 'sum';
%!  x = points(original, 200);
%!  expected = evalfis(x, original);
%!  library = tsk_library('evaluate', fis, x);
%!  fis.aggMethod = 'sum';
%!  toolkit = evalfis(x, fis);
%!  relative = @(y) max(abs(y(:) - expected(:)) ./ max(abs(expected(:)), 1e-300));
%!  printf('tsknormalize %s: library %.2g, evalfis on the result %.2g (max relative difference)\n', ...
%!         name, relative(library), relative(toolkit));
%!  assert(relative(library) <= 1e-12, name);
%!  assert(relative(toolkit) <= 1e-12, name);
%!endfunction

%!function fis = cut_padding(fis)
%!  ## the oracle for zero-padded params: each MF keeps the number its type has
%!  counts = struct('trimf', 3, 'gaussmf', 2, 'gbellmf', 3);
%!  for i = 1:numel(fis.input)
%!    for k = 1:numel(fis.input(i).mf)
%!      t = fis.input(i).mf(k).type;
%!      if isfield(counts, t)
%!        fis.input(i).mf(k).params = fis.input(i).mf(k).params(1:counts.(t));
%!      end
%!    end
%!  end
%!endfunction

%!test
%! cases = {
%!   'antecedent_zero', {'input 1: antecedent 0 of rule 2 becomes its MF 3, a nomf'
%!                       'input 2: antecedent 0 of rule 1 becomes its MF 3, a nomf'}
%!   'gbellmf', {"input 1, MF 2 ('mid'): type 'gbellmf' becomes 'bellmf', the same function"}
%!   'dsigmf', {["input 2, MF 2 ('bump'): type 'dsigmf' becomes 'sig2mf', the same function " ...
%!               "over the input's range"]}
%!   'methods', {"andMethod 'algebraic_product' becomes 'prod', the same product"
%!               "impMethod 'min' becomes 'prod': a Sugeno model's evaluation does not use it"}
%!   'multi_output', {['rule 1 names outputs 1 and 2: it becomes one rule per output, ' ...
%!                     'rules 1 and 2 of the result']
%!                    ['rule 4 names outputs 1 and 2: it becomes one rule per output, ' ...
%!                     'rules 5 and 6 of the result']}
%!   'or_one_input', {['rule 1: an OR rule with one tested input (input 1) becomes an AND ' ...
%!                     'rule, with the same firing degree']
%!                    ['rule 3: an OR rule with one tested input (input 2) becomes an AND ' ...
%!                     'rule, with the same firing degree']
%!                    'input 1: antecedent 0 of rule 3 becomes its MF 3, a nomf'
%!                    'input 2: antecedent 0 of rule 1 becomes its MF 3, a nomf'}
%!   'weight', {['rule 1: weight 0.5 becomes a constmf of 0.5 on input 2, which the rule ' ...
%!               'does not test']
%!              ['rule 3: weight 0.25 becomes a constmf of 0.25 on input 1, which the rule ' ...
%!               'does not test']
%!              ['rule 4: weight 0.5 becomes a constmf of 0.5 on input 2, which the rule ' ...
%!               'does not test']}
%!   'zero_padded', {["input 1, MF 1 ('low'): trimf params [-5 0 10 0], padded with zeros, " ...
%!                    "become their first 3"]
%!                   ["input 1, MF 2 ('high'): gaussmf params [3 10 0 0], padded with zeros, " ...
%!                    "become their first 2"]}
%! };
%! for k = 1:rows(cases)
%!   [name, expected] = cases{k, :};
%!   original = readfis(fixture(name));
%!   [fis, lines] = normalized(original);
%!   assert(lines(:), cellfun(@(s) ['warning: tsknormalize: ' s], expected(:), 'UniformOutput', false), name);
%!   if strcmp(name, 'zero_padded')
%!     original = cut_padding(original);  # the toolkit refuses padded params
%!   end
%!   check_evaluation(name, original, fis);
%!   ## the result is read as it is, without warnings
%!   [again, lines] = normalized(fis);
%!   assert(isempty(lines), name);
%! end

%!test
%! ## every construct in one model; the caller's structure stays as it was
%! original = readfis(fixture('mixed'));
%! copy = original;
%! [fis, lines] = normalized(original);
%! assert(isequal(original, copy));
%! assert(numel(lines), 11);
%! assert(numel(fis.rule), 7);
%! assert({fis.input(2).mf(3:4).type}, {'constmf', 'nomf'});
%! check_evaluation('mixed', cut_padding(original), fis);
%! ## subsystem takes the result, as a structure and through the file name
%! reduced = subsystem(fis, [1 2], [1 1]);
%! assert(numel(reduced.rule), 2);
%! state = warning('off', 'tsknormalize:changed');
%! assert(isequal(tsknormalize(fixture('mixed')), fis));
%! warning(state);

%!function message = refusal(fis)
%!  try
%!    tsknormalize(fis);
%!    message = '';
%!  catch err
%!    assert(err.identifier, 'tsknormalize:refused');
%!    message = err.message;
%!  end
%!endfunction

%!test
%! base = readfis(fixture('antecedent_zero'));
%! mamdani = base;  mamdani.type = 'mamdani';
%! and_min = base;  and_min.andMethod = 'min';
%! not_in = base;   not_in.rule(3).antecedent = [2 -1];
%! hedge = base;    hedge.rule(3).antecedent = [1.2 1];
%! not_out = base;  not_out.rule(2).consequent = -2;
%! or_two = base;   or_two.rule(3).connection = 2;
%! weight = base;   weight.rule(3).weight = 0.5;
%! term = base;     term.output(1).mf(2).type = 'function';
%! custom = base;   custom.output(1).mf(2).type = 'my_output';
%! bump = base;     bump.input(2).mf(2) = struct('name', 'bump', 'type', 'dsigmf', 'params', [1 3 2 4]);
%! cases = {
%!   mamdani, "type 'mamdani': a Mamdani model cannot be represented"
%!   and_min, "andMethod 'min': AND methods other than prod cannot be represented"
%!   not_in, 'rule 3, input 2: a NOT antecedent (-1) cannot be represented'
%!   hedge, 'rule 3, input 1: a hedge (antecedent 1.2) cannot be represented'
%!   not_out, 'rule 2, output 1: a NOT consequent (-2) cannot be represented'
%!   or_two, 'rule 3, inputs 1 and 2: an OR rule with two or more tested inputs cannot be represented'
%!   weight, 'rule 3: weight 0.5 cannot be represented: the rule tests every input'
%!   term, 'rule 2, output 1: MF 2 is a fuzzylite function term, which cannot be represented'
%!   custom, "rule 2, output 1: MF 2 of type 'my_output', neither linear nor constant, cannot be represented"
%!   bump, ["input 2, MF 2 ('bump'): dsigmf [1 3 2 4] falls below 0 within the input's range, " ...
%!          "where the toolkit cuts it to 0; it cannot be represented"]
%! };
%! for k = 1:rows(cases)
%!   assert(refusal(cases{k, 1}), ['tsknormalize: ' cases{k, 2}]);
%! end
%! ## the toolkit's own examples: hedges, and min as the AND method
%! examples = fullfile(fileparts(which('evalfis')));
%! assert(refusal(readfis(fullfile(examples, 'sugeno_tip_calculator.fis'))), ['tsknormalize: ' ...
%!        "andMethod 'einstein_product': AND methods other than prod cannot be represented"]);

%!test
%! ## the help names what it changes and what it refuses; subsystem's help
%! ## lists the accepted types and points to tsknormalize
%! text = evalc('help tsknormalize');
%! for word = {'gbellmf', 'dsigmf', 'sig2mf', 'nomf', 'constmf', 'antecedent 0', 'impMethod', ...
%!             'NOT', 'hedge', 'Mamdani', 'fuzzylite', 'tsknormalize:changed'}
%!   assert(any(strfind(text, word{1})), word{1});
%! end
%! text = evalc('help subsystem');
%! for word = {'nomf', 'bellmf', 'constmf', 'gaussmf', 'gauss2mf', 'pimf', 'psigmf', 'smf', ...
%!             'sigmf', 'sig2mf', 'trapmf', 'trap2mf', 'trimf', 'zmf', 'TSKNORMALIZE'}
%!   assert(any(strfind(text, word{1})), word{1});
%! end
