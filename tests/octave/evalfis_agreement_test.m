## The toolkit's evalfis on the structure that subsystem returns equals the
## library's own Evaluate (through tsk_library) on the same model, with
## aggMethod set to 'sum'. Each comparison prints what it measured.

%!function difference = agreement(label, fis, reduced, x)
%!  ## largest relative difference between evalfis on REDUCED and Evaluate on FIS
%!  reduced.aggMethod = 'sum';
%!  toolkit = evalfis(x, reduced);
%!  library = tsk_library('evaluate', fis, x);
%!  difference = max(abs(toolkit(:) - library(:)) ./ abs(library(:)));
%!  printf('evalfis agreement, %s: max relative difference %.2g over %d points\n', ...
%!         label, difference, rows(x));
%!endfunction

%!function [outputs, rules] = all_pairs(fis)
%!  outputs = arrayfun(@(r) find(r.consequent), fis.rule);
%!  rules = zeros(size(outputs));
%!  for o = unique(outputs)
%!    rules(outputs == o) = 1:sum(outputs == o);
%!  end
%!endfunction

%!test
%! ## {inputs, outputs, rules per output, seed}: one to six inputs, one to
%! ## three outputs, every membership type and inputs not tested
%! sizes = {1, 1, 3, 1; 2, 2, 8, 2; 4, 2, 12, 3; 6, 3, 10, 4};
%! types = {};
%! rand('state', 5);
%! for k = 1:rows(sizes)
%!   [n_in, n_out, n_rules, seed] = sizes{k, :};
%!   fis = random_fis(n_in, n_out, n_rules, seed);
%!   for i = 1:n_in
%!     types = union(types, {fis.input(i).mf.type});
%!   end
%!   x = 2 * rand(200, n_in) - 1;
%!   label = sprintf('%d inputs, %d outputs, %d rules', n_in, n_out, n_out * n_rules);
%!   ## all rules, in the model's order: the reduced model is the model
%!   [outputs, rules] = all_pairs(fis);
%!   reduced = subsystem(fis, outputs, rules);
%!   assert(agreement([label ', all kept'], fis, reduced, x) <= 1e-12);
%!   ## every second rule of each output, the library reading the result
%!   keep = mod(rules, 2) == 1;
%!   reduced = subsystem(fis, outputs(keep), rules(keep));
%!   assert(agreement([label ', every second kept'], reduced, reduced, x) <= 1e-12);
%! end
%! assert(numel(types), 14);

%!test
%! ## The example model (realistic ranges and equal consequent values): all
%! ## 24 rules, at points inside its ranges.
%! fis = readfis(fullfile(getenv('TSK_SOURCE_DIR'), 'examples', 'greenhouse.fis'));
%! rand('state', 6);
%! x = [40 * rand(300, 1), 100 * rand(300, 1), -10 + 45 * rand(300, 1)];
%! [outputs, rules] = all_pairs(fis);
%! reduced = subsystem(fis, outputs, rules);
%! reduced.aggMethod = 'sum';
%! toolkit = evalfis(x, reduced);
%! library = tsk_library('evaluate', fis, x);
%! scale = max(abs(library));
%! difference = max(max(abs(toolkit - library) ./ scale));
%! printf('evalfis agreement, greenhouse, 24 rules: max difference %.2g of the output''s largest value over %d points\n', ...
%!        difference, rows(x));
%! assert(difference <= 1e-12);

%!test
%! ## With aggMethod 'max', as subsystem writes it, the toolkit merges rules
%! ## whose consequent values are equal at the point and keeps the largest
%! ## weight: here the two warm rules of zero heating, so evalfis then differs
%! ## from the weighted average of all rules.
%! fis = readfis(fullfile(getenv('TSK_SOURCE_DIR'), 'examples', 'greenhouse.fis'));
%! reduced = subsystem(fis, [1 1 1 1 2], [9 10 11 12 12]);
%! assert(reduced.aggMethod, 'max');
%! x = [34 60 30];
%! library = tsk_library('evaluate', reduced, x);
%! assert(abs(evalfis(x, reduced) - library) > [1e-6 0]);
%! reduced.aggMethod = 'sum';
%! assert(evalfis(x, reduced), library, -1e-12);
