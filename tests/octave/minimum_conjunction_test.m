## Models whose andMethod is min: the toolkit's evalfis against the library's
## evaluation under the least of the degrees (tsk_library 'evaluate_and'),
## on the toolkit's own min examples and on random models of every
## membership type. aggMethod is set to 'sum': the library's output is the
## weighted average of every rule, which the toolkit's Sugeno evalfis gives
## under sum (under max it merges rules of one output function).

%!function difference = agreement(label, fis, x)
%!  fis.aggMethod = 'sum';
%!  toolkit = evalfis(x, fis);
%!  library = tsk_library('evaluate_and', fis, x);
%!  difference = max(abs(toolkit(:) - library(:)) ./ max(abs(library(:)), 1));
%!  printf('evalfis agreement under min, %s: max relative difference %.2g over %d points\n', ...
%!         label, difference, rows(x));
%!endfunction

%!test
%! ## The toolkit's examples whose AND is min, on a grid over their ranges.
%! for name = {'heart_disease_risk', 'linear_tip_calculator'}
%!   fis = readfis(file_in_loadpath([name{1} '.fis']));
%!   assert(fis.andMethod, 'min');
%!   lo = arrayfun(@(v) v.range(1), fis.input);
%!   hi = arrayfun(@(v) v.range(2), fis.input);
%!   [a, b] = meshgrid(linspace(lo(1), hi(1), 41), linspace(lo(2), hi(2), 37));
%!   x = [a(:), b(:)];
%!   assert(agreement(name{1}, fis, x) <= 1e-12);
%! end

%!test
%! ## Random models of every membership type, untested inputs included.
%! sizes = {2, 1, 6, 11; 3, 2, 8, 12; 5, 2, 10, 13};
%! rand('state', 7);
%! for k = 1:rows(sizes)
%!   [n_in, n_out, n_rules, seed] = sizes{k, :};
%!   fis = random_fis(n_in, n_out, n_rules, seed);
%!   fis.andMethod = 'min';
%!   x = 2 * rand(300, n_in) - 1;
%!   label = sprintf('%d inputs, %d outputs, %d rules', n_in, n_out, n_out * n_rules);
%!   assert(agreement(label, fis, x) <= 1e-12);
%! end
