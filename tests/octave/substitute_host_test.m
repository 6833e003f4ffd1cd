## The same .fis file reduced in Octave (the toolkit's readfis) and in the
## substitute host (its own readfis, through the program fis_dump) gives the
## same structure, field by field: names, classes, sizes, texts and numbers.

%!function check_same(file, outputs, rules)
%!  list = @(v) strjoin(arrayfun(@(k) sprintf('%.17g', k), v, 'UniformOutput', false), ',');
%!  [status, substitute] = system(sprintf('"%s" "%s" %s %s', getenv('TSK_FIS_DUMP'), file, ...
%!                                        list(outputs), list(rules)));
%!  assert(status, 0, substitute);
%!  octave = fis_dump(subsystem(file, outputs, rules));
%!  assert(substitute, octave);
%!endfunction

%!test
%! ## The example model: the rules of the mild and warm temperatures, and
%! ## every rule in an order of its own.
%! file = fullfile(getenv('TSK_SOURCE_DIR'), 'examples', 'greenhouse.fis');
%! check_same(file, [ones(1, 8), 2 * ones(1, 8)], [5:12, 5:12]);
%! check_same(file, [2 * ones(1, 12), ones(1, 12)], [12:-1:1, 1:12]);

%!test
%! ## A model of every membership type, saved by the toolkit's writefis (which
%! ## wants a version field; nomf, which readfis refuses with its empty
%! ## parameter list, is replaced by a constant 1).
%! fis = random_fis(4, 3, 6, 11);
%! for i = 1:numel(fis.input)
%!   for k = find(strcmp({fis.input(i).mf.type}, 'nomf'))
%!     fis.input(i).mf(k).type = 'constmf';
%!     fis.input(i).mf(k).params = 1;
%!   end
%! end
%! fis.version = 2.0;
%! file = [tempname() '.fis'];
%! writefis(fis, file);
%! unwind_protect
%!   check_same(file, [1 2 3 1 2 3], [1 2 3 4 5 6]);
%!   check_same(file, [3 3 2 1 1], [6 1 2 5 5]);
%! unwind_protect_cleanup
%!   delete(file);
%! end_unwind_protect
