function seconds = median_time(f, repeats)
%MEDIAN_TIME  The median of REPEATS timings of F(), in seconds.
times = zeros(1, repeats);
for k = 1:repeats
  start = tic();
  f();
  times(k) = toc(start);
end
seconds = median(times);
end
