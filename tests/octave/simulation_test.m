## tsksim and tskequilibria: discrete runs against plain loops of tskeval bit
## for bit, the continuous closed loop against the CSV of tsk simulate,
## equilibria of a model whose roots are known in closed form, warnings and
## refusals with their identifiers.

%!function path = example(name)
%!  path = fullfile(getenv('TSK_SOURCE_DIR'), 'examples', name);
%!endfunction

## f(x) = (x - 1)(x + 2) on [-3, 3]: two rules whose triangles sum to 1 there,
## (3 - x)/6 with consequent 4 and (x + 3)/6 with 6 x - 8.
%!function path = two_roots()
%!  path = [tempname() '.fis'];
%!  f = fopen(path, 'w');
%!  fprintf(f, '[System]\nName=''roots''\nType=''sugeno''\nVersion=2.0\nNumInputs=1\nNumOutputs=1\n');
%!  fprintf(f, 'NumRules=2\nAndMethod=''prod''\nOrMethod=''probor''\nImpMethod=''prod''\n');
%!  fprintf(f, 'AggMethod=''sum''\nDefuzzMethod=''wtaver''\n\n[Input1]\nName=''x''\nRange=[-3 3]\n');
%!  fprintf(f, 'NumMFs=2\nMF1=''down'':''trimf'',[-9 -3 3]\nMF2=''up'':''trimf'',[-3 3 9]\n\n');
%!  fprintf(f, '[Output1]\nName=''dx''\nRange=[-10 10]\nNumMFs=2\n');
%!  fprintf(f, 'MF1=''a'':''linear'',[0 4]\nMF2=''b'':''linear'',[6 -8]\n\n');
%!  fprintf(f, '[Rules]\n1, 1 (1) : 1\n2, 2 (1) : 1\n');
%!  fclose(f);
%!endfunction

%!test
%! ## discrete: each row is one tskeval of the row before, bit for bit
%! plant = example('plant.fis');
%! warning('off', 'tsk:range', 'local');
%! [t, x, u, y] = tsksim(plant, [0.3 0.6], 'Steps', 25, 'Dt', 0.5);
%! loop = [0.3 0.6];
%! for k = 1:25
%!   loop(k + 1, :) = tskeval(plant, loop(k, :));
%! end
%! assert({t, x, size(u), y}, {(0:25)' * 0.5, loop, [26 0], tskeval(plant, loop)});
%! ## the closed loop: each row one two-model tskeval (the controller feeding
%! ## the plant's external inputs) of the row before
%! tank = example('tank.fis');
%! controller = example('level_controller.fis');
%! [t, x, u, y] = tsksim(tank, 0.2, 'Controller', controller, 'Steps', 30);
%! level = 0.2; valve = [];
%! for k = 1:31
%!   valve(k, 1) = tskeval(controller, level(k));
%!   level(k + 1, 1) = tskeval(tank, level(k), controller);
%! end
%! assert({x, u, y}, {level(1:31), valve, level(2:32)});
%! ## a table of u, held between its times, added to the controller's outputs
%! table = [0 0.1; 7.5 -0.2; 20 0.05];
%! [t, x, u] = tsksim(tank, 0.2, 'Controller', controller, 'U', table);
%! assert(t', 0:20);
%! held = table(sum(t >= table(:, 1)', 2), 2);
%! loop = 0.2;
%! for k = 1:21
%!   loop(k + 1, 1) = tskeval(tank, [loop(k), tskeval(controller, loop(k)) + held(k)]);
%! end
%! assert({x, u}, {loop(1:21), tskeval(controller, loop(1:21)) + held});

%!test
%! ## continuous: the rows tsk simulate writes, read back exactly
%! tank = example('tank.fis');
%! controller = example('level_controller.fis');
%! csv = [tempname() '.csv'];
%! warning('off', 'tsk:range', 'local');
%! for options = {{}, {'--rtol 1e-9 --interpolation linear --u', 'RelTol', 1e-9, 'Interpolation', 'linear', 'U'}}
%!   flags = '';
%!   extra = {};
%!   if !isempty(options{1})
%!     table = [tempname() '.csv'];
%!     f = fopen(table, 'w'); fprintf(f, 't,valve\n0,0\n3,0.2\n9,-0.1\n'); fclose(f);
%!     flags = [options{1}{1} ' "' table '"'];
%!     extra = [options{1}(2:end), {[0 0; 3 0.2; 9 -0.1]}];
%!   end
%!   command = sprintf('"%s" simulate "%s" --controller "%s" --reading continuous --x0 0.2 --until 12 --dt 0.25 %s -o "%s"', ...
%!                     getenv('TSK_PROGRAM'), tank, controller, flags, csv);
%!   [status, text] = system(command);
%!   assert(status, 0, text);
%!   written = dlmread(csv, ',', 1, 0);
%!   [t, x, u, y] = tsksim(tank, 0.2, 'Controller', controller, 'Reading', 'continuous', ...
%!                         'Until', 12, 'Dt', 0.25, extra{:});
%!   assert([t x u y], written, 0);
%!   assert(rows(t), 49);
%! end
%! delete(csv);

%!test
%! ## equilibria where (x - 1)(x + 2) = 0, A = 2 x + 1, or (discrete) where
%! ## it equals x, at -sqrt(2) and sqrt(2)
%! model = two_roots();
%! e = tskequilibria(model);
%! assert(size(e), [1 2]);
%! assert([e.x; e.A; e.eigenvalues], [-2 1; -3 3; -3 3], 1e-9);
%! assert({e.verdict}, {'stable', 'unstable'});
%! assert([e.in_range], [true true]);
%! assert(all([e.residual] <= 1e-9));
%! e = tskequilibria(model, 'Reading', 'discrete', 'Starts', 11);
%! assert([e.x; e.A], [-sqrt(2) sqrt(2); 1 - 2 * sqrt(2) 1 + 2 * sqrt(2)], 1e-9);
%! assert({e.verdict}, {'unstable', 'unstable'});
%! delete(model);
%! ## the tank under its controller: A + B K from tsklinearize of both, and
%! ## its eigenvalues from eig
%! tank = example('tank.fis');
%! controller = example('level_controller.fis');
%! e = tskequilibria(tank, 'Controller', controller);
%! assert(numel(e), 1);
%! assert(e.u, tskeval(controller, e.x), 1e-12);
%! assert(abs(tskeval(tank, [e.x e.u])) < 1e-9);
%! [A, B] = tsklinearize(tank, e.x, e.u);
%! K = tsklinearize(controller, e.x, []);
%! assert(e.A, A + B * K, 1e-12);
%! assert(e.eigenvalues, eig(e.A), 1e-12);
%! assert(e.verdict, 'stable');
%! ## open loop at a fixed valve: 0.5 valve = 0.3 sqrt(level) near level 1
%! e = tskequilibria(tank, 'U', 0.6);
%! assert({numel(e), e.u}, {1, 0.6});
%! assert(tskeval(tank, [e.x 0.6]), 0, 1e-9);
%! ## no equilibrium: a 1-by-0 struct array with the fields
%! far = tskequilibria(tank, 'U', 100);
%! assert(size(far), [1 0]);
%! assert(fieldnames(far)', {'x', 'u', 'A', 'eigenvalues', 'verdict', 'residual', 'in_range'});

%!test
%! ## complex eigenvalues: a rotation x(k+1) = R x(k), one rule per output
%! path = [tempname() '.fis'];
%! f = fopen(path, 'w');
%! fprintf(f, '[System]\nName=''spin''\nType=''sugeno''\nVersion=2.0\nNumInputs=2\nNumOutputs=2\nNumRules=2\n');
%! fprintf(f, 'AndMethod=''prod''\nOrMethod=''probor''\nImpMethod=''prod''\nAggMethod=''sum''\nDefuzzMethod=''wtaver''\n\n');
%! fprintf(f, '[Input1]\nName=''a''\nRange=[-1 1]\nNumMFs=1\nMF1=''any'':''trapmf'',[-9 -8 8 9]\n\n');
%! fprintf(f, '[Input2]\nName=''b''\nRange=[-1 1]\nNumMFs=1\nMF1=''any'':''trapmf'',[-9 -8 8 9]\n\n');
%! fprintf(f, '[Output1]\nName=''a2''\nRange=[-1 1]\nNumMFs=1\nMF1=''r'':''linear'',[0.6 -0.8 0]\n\n');
%! fprintf(f, '[Output2]\nName=''b2''\nRange=[-1 1]\nNumMFs=1\nMF1=''r'':''linear'',[0.8 0.6 0]\n\n');
%! fprintf(f, '[Rules]\n1 1, 1 0 (1) : 1\n1 1, 0 1 (1) : 1\n');
%! fclose(f);
%! e = tskequilibria(path, 'Reading', 'discrete');
%! assert(e.x, [0; 0], 1e-12);
%! assert(sort(e.eigenvalues), sort([0.6 - 0.8i; 0.6 + 0.8i]), 1e-12);
%! assert(e.verdict, 'marginal');
%! [~, x] = tsksim(path, [1 0], 'Steps', 4);
%! assert(x(5, :), ([0.6 -0.8; 0.8 0.6] ^ 4 * [1; 0])', 1e-12);
%! delete(path);

%!test
%! ## leaving a range warns, once per variable; the warning may be made an
%! ## error, which leaves nothing behind; a divergence stops the run
%! tank = example('tank.fis');
%! lastwarn('');
%! tsksim(tank, 1, 'U', [0 0.6], 'Reading', 'continuous', 'Steps', 3, 'Dt', 0.1);
%! [text, id] = lastwarn();
%! assert({id, text}, {'', ''});
%! [text, x] = evalc('[~, x] = tsksim(tank, 0.2, ''U'', [0 2], ''Steps'', 3);');
%! [message, id] = lastwarn();
%! assert(id, 'tsk:range');
%! assert(message, 'tsksim: plant input valve left its range [0, 1] at step 0 (t = 0): 2');
%! assert(rows(x), 4);
%! state = warning('error', 'tsk:range');
%! restore = onCleanup(@() warning(state));
%! try
%!   tsksim(tank, 0.2, 'U', [0 2], 'Steps', 3);
%!   error('no error');
%! catch err
%!   assert(err.identifier, 'tsk:range');
%! end
%! clear restore;
%! grow = [tempname() '.fis'];
%! f = fopen(grow, 'w');
%! fprintf(f, '[System]\nName=''grow''\nType=''sugeno''\nVersion=2.0\nNumInputs=1\nNumOutputs=1\nNumRules=1\n');
%! fprintf(f, 'AndMethod=''prod''\nOrMethod=''probor''\nImpMethod=''prod''\nAggMethod=''sum''\nDefuzzMethod=''wtaver''\n\n');
%! fprintf(f, '[Input1]\nName=''x''\nRange=[0 1]\nNumMFs=1\nMF1=''any'':''trapmf'',[-1e12 -1e12 1e12 1e12]\n\n');
%! fprintf(f, '[Output1]\nName=''y''\nRange=[0 1]\nNumMFs=1\nMF1=''r'':''linear'',[10 0]\n\n[Rules]\n1, 1 (1) : 1\n');
%! fclose(f);
%! warning('off', 'tsk:range', 'local');
%! [t, x] = tsksim(grow, 1, 'Steps', 100);
%! [message, id] = lastwarn();
%! assert(id, 'tsk:stopped');
%! assert(message, ['tsksim: stopped at step 7 (t = 7): the state x is 1e+07, more than ' ...
%!                  '1e+06 times its range''s width outside [0, 1] (diverged)']);
%! assert(x', 10 .^ (0:rows(x) - 1));
%! assert(rows(x) <= 8);
%! delete(grow);

%!test
%! ## refusals, each with its identifier
%! plant = example('plant.fis');
%! tank = example('tank.fis');
%! cases = {
%!   @() tsksim(plant), 'tsk:arguments', 'tsksim: expects PLANT, X0 and options'
%!   @() tsksim(plant, [1 2 3], 'Steps', 2), 'tsk:arguments', 'tsksim: X0 must be a real double vector of 2, one value per state'
%!   @() tsksim(plant, [1 2]), 'tsk:arguments', 'tsksim: give ''Steps'' or ''Until'' (or a table ''U'', whose last time ends the run)'
%!   @() tsksim(plant, [1 2], 'Steps', 2, 'Until', 3), 'tsk:arguments', 'tsksim: give ''Steps'' or ''Until'', not both'
%!   @() tsksim(plant, [1 2], 'Steps', -1), 'tsk:arguments', 'tsksim: the value of ''steps'' must be a whole number from 0 to 1e9'
%!   @() tsksim(plant, [1 2], 'Steps', 2, 'Dt', 0), 'tsk:arguments', 'tsksim: the value of ''dt'' must be a finite number above 0'
%!   @() tsksim(plant, [1 2], 'Steps', 2, 'Reading', 'fast'), 'tsk:arguments', 'tsksim: the value of ''reading'' must be ''discrete'' or ''continuous'''
%!   @() tsksim(plant, [1 2], 'Steps', 2, 'Speed', 1), 'tsk:arguments', 'tsksim: unknown option ''speed'': ''Steps'', ''Until'', ''Dt'', ''Reading'', ''Controller'', ''U'', ''Interpolation'', ''RelTol'' or ''AbsTol'''
%!   @() tsksim(tank, 1, 'U', [0 1 2]), 'tsk:arguments', 'tsksim: the value of ''u'' must have 2 columns, the time and the plant''s 1 external inputs'
%!   @() tsksim(tank, 1, 'U', [1 0; 0 1]), 'tsk:arguments', 'tsksim: the table''s times must increase: row 2 has 0 after 1'
%!   @() tsksim(tank, 1, 'Steps', 2), 'tsk:arguments', 'tsksim: the plant has 1 external input: give a table of u, a controller or both'
%!   @() tsksim(tank, 1, 'Steps', 2, 'Controller', plant), 'tsk:evaluation', 'tsksim: the controller does not fit the plant: it must have 1 input (the plant''s states) and 1 output (the plant''s external inputs), not 2 and 2'
%!   @() tskequilibria(tank, 'Controller', plant), 'tsk:evaluation', 'tskequilibria: the controller does not fit the plant: it must have 1 input (the plant''s states) and 1 output (the plant''s external inputs), not 2 and 2'
%!   @() tskequilibria(tank, 'U', [1 2]), 'tsk:arguments', 'tskequilibria: the value of ''u'' must be a real double vector of 1, one value per external input of the plant'
%!   @() tskequilibria(tank, 'Starts', 0), 'tsk:arguments', 'tskequilibria: the value of ''starts'' must be a whole number from 1 to 1000'
%!   @() tskequilibria(tank, 'Reading'), 'tsk:arguments', 'tskequilibria: options come in pairs of a name and a value (''Controller'', ''U'', ''Reading'', ''Starts'')'
%! };
%! assert_refusals(cases);
